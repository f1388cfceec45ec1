#pragma once

#include "AuthPrompter.h"

#include <QByteArray>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

// How a worker thread reaches the installed prompter on the prompter's own thread.
namespace KeldrinCore {

struct AuthReply::State {
    std::mutex mutex;
    std::condition_variable settled;
    bool done = false;
    std::optional<QByteArray> answer;  // UTF-8; none when cancelled

    void settle(std::optional<QByteArray> value);
    // Blocks until the question is answered or cancelled; the caller wipes what it gets.
    std::optional<QByteArray> wait();
};

namespace PromptChannel {

void install(AuthPrompter* prompter);
void uninstall(AuthPrompter* prompter);
// Queues `call` to the installed prompter's thread; false when no prompter is installed.
bool post(std::function<void(AuthPrompter&)> call);

}  // namespace PromptChannel

}  // namespace KeldrinCore
