#pragma once

#include <KeldrinCore/AuthContext.h>
#include <KeldrinCore/AuthPrompter.h>

#include <QFuture>
#include <QString>

#include <memory>

// Device-owner authentication: Linux-PAM (service "keldrin") for the current user, answered
// through the prompter that the application installs.
namespace KeldrinCore::Biometrics {

inline const QString fallbackTitle = QStringLiteral("使用密码");
inline const QString cancelTitle = QStringLiteral("取消");

// Whether the owner can be authenticated here now: the user is known and PAM can start.
bool available();
// Whether a fingerprint is enrolled for the user (fprintd on the system bus); false at once when
// there is no system bus or no daemon.
bool touchIDAvailable();
std::shared_ptr<AuthContext> makeContext(const QString& reason);
// Runs PAM on a worker thread of its own; true only when the owner authenticated. A cancelled
// prompt, a wrong password, a missing prompter or any PAM error all give false.
QFuture<bool> authenticate(std::shared_ptr<AuthContext> context, const QString& reason);
QFuture<bool> authenticate(const QString& reason);
// The same authentication, telling a refusal by the owner from a system that cannot authenticate.
QFuture<AuthResult> evaluate(std::shared_ptr<AuthContext> context, const QString& reason);

// Installs the in-app prompt (none: every question is refused). The prompter uninstalls itself
// when it is destroyed.
void setPrompter(AuthPrompter* prompter);

}  // namespace KeldrinCore::Biometrics
