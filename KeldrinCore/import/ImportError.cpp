/*
 * Maps each kind of import failure to a Chinese sentence for the user and to a fixed ASCII name
 * for what(). Both switches leave decodeFailed to the return after them, so every path yields a
 * text.
 */
#include "ImportError.h"

namespace KeldrinCore {

QString ImportError::errorDescription() const
{
    switch (m_kind) {
    case unsupported:
        return QStringLiteral("无法识别的格式");
    case missingSecret:
        return QStringLiteral("缺少 secret");
    case badBase32:
        return QStringLiteral("secret 不是合法的 Base32");
    case passwordRequired:
        return QStringLiteral("此备份已加密，请输入密码");
    case wrongPassword:
        return QStringLiteral("密码不正确，请重试");
    case wrongPasswordOrDamaged:
        return QStringLiteral("密码不正确，或文件已损坏");
    case decodeFailed:
        break;
    }
    return QStringLiteral("二维码数据解析失败");
}

// String literals live as long as the program and need no allocation, which suits noexcept and
// keeps the pointer valid after the exception is gone.
const char* ImportError::what() const noexcept
{
    switch (m_kind) {
    case unsupported:
        return "unsupported";
    case missingSecret:
        return "missingSecret";
    case badBase32:
        return "badBase32";
    case passwordRequired:
        return "passwordRequired";
    case wrongPassword:
        return "wrongPassword";
    case wrongPasswordOrDamaged:
        return "wrongPasswordOrDamaged";
    case decodeFailed:
        break;
    }
    return "decodeFailed";
}

}  // namespace KeldrinCore
