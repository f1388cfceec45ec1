#pragma once

#include <QByteArray>

// Locks and unlocks the default collection of the test keyring over D-Bus, without a prompt.
namespace KeyringControl {

bool lockDefaultCollection();
// gnome-keyring's own interface for unlocking with the keyring password.
bool unlockDefaultCollection(const QByteArray& password);

}  // namespace KeyringControl
