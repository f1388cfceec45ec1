/*
 * Implements the alert sound by ringing the X11 bell, behind an interface whose instance the
 * caller owns.
 */
#include "AlertSound.h"

#include "X11.h"

namespace Platform {

namespace {

class SystemAlertSound final : public AlertSound {
public:
    void play() override { X11::bell(); }
};

}  // namespace

std::unique_ptr<AlertSound> AlertSound::system() { return std::make_unique<SystemAlertSound>(); }

}  // namespace Platform
