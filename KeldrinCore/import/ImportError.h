#pragma once

#include <QString>

#include <exception>

namespace KeldrinCore {

class ImportError : public std::exception {
public:
    // wrongPassword where a file proves the password wrong (a key check of its own);
    // wrongPasswordOrDamaged where one authenticated cipher seals everything, so a wrong key and a
    // damaged file fail alike.
    enum Kind { unsupported, missingSecret, badBase32, decodeFailed, passwordRequired, wrongPassword,
                wrongPasswordOrDamaged };

    explicit ImportError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    // The text the import sheet shows as it is.
    QString errorDescription() const;
    const char* what() const noexcept override;
    bool operator==(const ImportError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

}  // namespace KeldrinCore
