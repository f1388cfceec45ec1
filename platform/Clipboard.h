#pragma once

#include <QString>

#include <memory>

namespace Platform {

// The desktop clipboard, plain text only.
class Clipboard {
public:
    Clipboard() = default;
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;
    virtual ~Clipboard() = default;

    // Replaces whatever the clipboard held with this text and nothing else.
    virtual void setText(const QString& text) = 0;

    static std::unique_ptr<Clipboard> system();
};

}  // namespace Platform
