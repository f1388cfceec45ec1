#pragma once

#include <QByteArray>

// Locks and unlocks the default collection of the test keyring over D-Bus, without a prompt.
namespace KeyringControl {

bool lockDefaultCollection();
// Whether the default collection reports itself locked.
bool defaultCollectionLocked();
// gnome-keyring's own interface for unlocking with the keyring password.
bool unlockDefaultCollection(const QByteArray& password);
// Closes the session that this process's libsecret keeps with the Secret Service, behind its back:
// its next call meets an unknown session, as after a provider's glitch.
bool closeOwnSession();

}  // namespace KeyringControl
