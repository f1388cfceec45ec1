#pragma once

#include "AuthPrompter.h"

#include <QByteArray>

// Device-owner authentication through Linux-PAM, service "keldrin", for the current user.
namespace KeldrinCore::Pam {

inline constexpr const char* serviceName = "keldrin";

// The login name of the real user id; empty when the system does not know it.
QByteArray currentUser();
// Whether a PAM transaction can be started for `user`.
bool canStart(const QByteArray& user);
// One authentication and account check, with up to three tries after a wrong password.
// Questions go to the installed prompter, shown with the texts of `prompt`; blocks until PAM is
// done, so it must not run on the prompter's thread. Authenticated only when PAM succeeded and no
// question was cancelled; an unknown (empty) user or a PAM that cannot start is unavailable.
AuthResult authenticate(const QByteArray& user, const AuthRequest& prompt);

}  // namespace KeldrinCore::Pam
