#pragma once

#include <QByteArray>
#include <QList>

// Locks and unlocks the default collection of the test keyring over D-Bus, without a prompt.
namespace KeyringControl {

bool lockDefaultCollection();
// Whether the default collection reports itself locked.
bool defaultCollectionLocked();
// gnome-keyring's own interface for unlocking with the keyring password.
bool unlockDefaultCollection(const QByteArray& password);
// Stores `secret` as bytes in the default collection, with the attributes `service` (the
// application identifier) and `account`, and `tag` where given: the store replaces an item with
// the very same attributes.
bool storeBytes(const char* account, const QByteArray& secret, const char* tag = nullptr);
// Every item with these attributes: its D-Bus path, its modification time in seconds, its secret.
struct StoredItem {
    QByteArray path;
    quint64 modified = 0;
    QByteArray secret;
};
QList<StoredItem> itemsOf(const char* account);
// Replaces the secret of the one existing item with these attributes, as another client's update.
bool replaceBytes(const char* account, const QByteArray& secret);
// Closes the session that this process's libsecret keeps with the Secret Service, behind its back:
// its next call meets an unknown session, as after a provider's glitch.
bool closeOwnSession();

// While it lives, the next `count` sessions this process opens with the Secret Service go out with
// the client's public key one byte short, as libsecret sends a key that happens to start with a
// zero byte. KWallet refuses such a key ("Client public key size is invalid"), which is how about
// one fresh session in two hundred fails there. Drops this process's current session first, so
// that the next call opens one.
class ShortKeySessions {
public:
    explicit ShortKeySessions(int count);
    ~ShortKeySessions();
    ShortKeySessions(const ShortKeySessions&) = delete;
    ShortKeySessions& operator=(const ShortKeySessions&) = delete;

    // Sessions opened with a short key so far.
    int shortened() const;

    struct State;

private:
    State* m_state;
};

}  // namespace KeyringControl
