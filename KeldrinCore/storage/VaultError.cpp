/*
 * Fixes a failure's user-facing text at construction, so that what() can return a pointer without
 * allocating.
 */
#include "VaultError.h"

namespace KeldrinCore {

// errorDescription() reads m_kind and m_status, so both must stay declared before m_what. Only
// osStatus keeps a status.
VaultError::VaultError(Kind kind, qint32 status)
    : m_kind(kind), m_status(kind == osStatus ? status : 0), m_what(errorDescription().toStdString())
{
}

QString VaultError::errorDescription() const
{
    switch (m_kind) {
    case osStatus:
        return QStringLiteral("钥匙串错误 (") + QString::number(m_status) + QLatin1Char(')');
    case locked:
        return QStringLiteral("已取消解锁");
    case accessDenied:
        return QStringLiteral("钥匙串访问被拒绝");
    case encoding:
        break;
    case conflict:
        return QStringLiteral("钥匙串中已有另一份账号数据，已重新读取");
    }
    return QStringLiteral("数据编码失败");
}

const char* VaultError::what() const noexcept { return m_what.c_str(); }

}  // namespace KeldrinCore
