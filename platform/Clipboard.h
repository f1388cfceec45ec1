#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace Platform {

// The desktop clipboard. A copied code is marked as a secret for clipboard managers and taken
// off the clipboard again after a while.
class Clipboard {
public:
    // Runs `action` once, `delay` from now, on the GUI thread.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> action)>;

    static constexpr std::chrono::seconds clearAfter{30};
    static const QString secretHintFormat;  // "x-kde-passwordManagerHint", with the value "secret"

    Clipboard() = default;
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;
    virtual ~Clipboard() = default;

    // Replaces whatever the clipboard held with this text and the secret hint; clears it
    // `clearAfter` later if it still holds this text.
    virtual void setText(const QString& text) = 0;

    // The default scheduler is a QTimer.
    static std::unique_ptr<Clipboard> system(Scheduler scheduler = {});
};

}  // namespace Platform
