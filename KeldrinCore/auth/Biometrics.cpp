/*
 * Runs device-owner authentication through PAM on a detached worker thread and delivers the
 * outcome as a QFuture. The authenticate() overloads reduce the result of evaluate() to a bool.
 * Questions are queued to the installed prompter's thread, so that thread must not block on the
 * future.
 */
#include "Biometrics.h"

#include "Fprintd.h"
#include "Pam.h"
#include "PromptChannel.h"
#include <KeldrinCore/Wipe.h>

#include <QPromise>

#include <thread>

namespace KeldrinCore::Biometrics {

bool available()
{
    return Pam::canStart(Pam::currentUser());
}

bool touchIDAvailable()
{
    return Fprintd::hasEnrolledFingers(Pam::currentUser());
}

std::shared_ptr<AuthContext> makeContext(const QString& reason)
{
    return std::make_shared<AuthContext>(reason, fallbackTitle, cancelTitle);
}

QFuture<AuthResult> evaluate(std::shared_ptr<AuthContext> context, const QString& reason)
{
    auto promise = std::make_shared<QPromise<AuthResult>>();
    QFuture<AuthResult> future = promise->future();
    promise->start();
    // Without a context nothing is asked: the default AuthResult, unavailable, is delivered in an
    // already finished future.
    if (!context) {
        promise->addResult(AuthResult{});
        promise->finish();
        return future;
    }
    AuthRequest prompt;
    prompt.reason = reason;
    prompt.fallbackTitle = context->localizedFallbackTitle();
    prompt.cancelTitle = context->localizedCancelTitle();
    // A thread of its own: the conversation may wait on the user for as long as they like.
    std::thread([promise, context = std::move(context), prompt = std::move(prompt)] {
        AuthResult result;
        // An exception that escaped the thread function would terminate the process; it becomes an
        // unavailable result instead.
        try {
            result = Pam::authenticate(Pam::currentUser(), prompt);
        } catch (...) {
            result = AuthResult{};
        }
        scrubStack();  // the typed password passed through the modules' frames
        // Marked before the result is published, so whoever sees a successful result also finds
        // isEvaluated() true.
        if (result.status == AuthResult::Status::authenticated)
            context->markEvaluated();
        promise->addResult(result);
        promise->finish();
    }).detach();
    return future;
}

QFuture<bool> authenticate(std::shared_ptr<AuthContext> context, const QString& reason)
{
    return evaluate(std::move(context), reason).then([](const AuthResult& result) {
        return result.status == AuthResult::Status::authenticated;
    });
}

QFuture<bool> authenticate(const QString& reason)
{
    return authenticate(makeContext(reason), reason);
}

void setPrompter(AuthPrompter* prompter)
{
    PromptChannel::install(prompter);
}

}  // namespace KeldrinCore::Biometrics
