#include "AuthPrompter.h"

#include "PromptChannel.h"
#include <KeldrinCore/Wipe.h>

#include <QMetaObject>
#include <QPointer>

namespace KeldrinCore {

void AuthReply::State::settle(std::optional<QByteArray> value)
{
    {
        const std::lock_guard lock(mutex);
        if (done) {
            if (value)
                wipe(*value);
            return;
        }
        done = true;
        answer = std::move(value);
    }
    settled.notify_all();
}

std::optional<QByteArray> AuthReply::State::wait()
{
    std::unique_lock lock(mutex);
    settled.wait(lock, [this] { return done; });
    return std::exchange(answer, std::nullopt);
}

// Cancels the question when the last copy of its reply is dropped unanswered.
struct AuthReply::Pending {
    explicit Pending(std::shared_ptr<State> state) : state(std::move(state)) {}
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { state->settle(std::nullopt); }

    const std::shared_ptr<State> state;
};

AuthReply::AuthReply(std::shared_ptr<State> state) : m_pending(std::make_shared<Pending>(std::move(state))) {}

void AuthReply::submit(QString&& answer)
{
    QByteArray bytes = answer.toUtf8();
    wipe(answer);
    m_pending->state->settle(std::move(bytes));
}

void AuthReply::cancel() { m_pending->state->settle(std::nullopt); }

AuthPrompter::~AuthPrompter() { PromptChannel::uninstall(this); }

namespace PromptChannel {

namespace {

std::mutex installedMutex;
AuthPrompter* installed = nullptr;

}  // namespace

void install(AuthPrompter* prompter)
{
    const std::lock_guard lock(installedMutex);
    installed = prompter;
}

void uninstall(AuthPrompter* prompter)
{
    const std::lock_guard lock(installedMutex);
    if (installed == prompter)
        installed = nullptr;
}

bool post(std::function<void(AuthPrompter&)> call)
{
    // Held while posting, so that the prompter cannot be destroyed in between; a call still
    // queued when it is destroyed is dropped, and a reply inside it counts as cancelled.
    const std::lock_guard lock(installedMutex);
    if (!installed)
        return false;
    AuthPrompter* prompter = installed;
    return QMetaObject::invokeMethod(
        prompter, [prompter, call = std::move(call)] { call(*prompter); }, Qt::QueuedConnection);
}

}  // namespace PromptChannel

}  // namespace KeldrinCore
