#pragma once

#include <QString>

#include <exception>
#include <string>

namespace KeldrinCore {

// A failure of the vault, with the text the user sees.
class VaultError : public std::exception {
public:
    enum Kind { osStatus, locked, accessDenied, encoding, conflict };

    // Status values of the secure store that `osStatus` carries.
    static constexpr qint32 statusNotAvailable = -25291;  // no Secret Service on the session bus
    static constexpr qint32 statusInternal = -2070;       // any other failure of the store

    explicit VaultError(Kind kind, qint32 status = 0);

    Kind kind() const { return m_kind; }
    qint32 status() const { return m_status; }
    // `conflict`: a save found an item that the last load did not see, and left it alone.
    // A refused or cancelled unlock: the caller stays locked without showing anything.
    bool isLocked() const { return m_kind == locked; }
    QString errorDescription() const;
    const char* what() const noexcept override;

private:
    Kind m_kind;
    qint32 m_status;
    std::string m_what;
};

}  // namespace KeldrinCore
