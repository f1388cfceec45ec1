#pragma once

#include <QString>

#include <exception>

namespace KeldrinCore {

class ImportError : public std::exception {
public:
    enum Kind { unsupported, missingSecret, badBase32, decodeFailed, passwordRequired, wrongPassword };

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
