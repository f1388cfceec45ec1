#pragma once

#include <memory>

namespace Platform {

// The desktop's alert sound (the bell); nothing happens where there is none.
class AlertSound {
public:
    AlertSound() = default;
    AlertSound(const AlertSound&) = delete;
    AlertSound& operator=(const AlertSound&) = delete;
    virtual ~AlertSound() = default;

    virtual void play() = 0;

    static std::unique_ptr<AlertSound> system();
};

}  // namespace Platform
