#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

// The vault's one Secret Service item, reached through libsecret. Every failure is a VaultError:
// a collection that stays locked is `locked`, a missing or silent Secret Service is
// `osStatus(-25291)`. No call waits forever; a connection whose daemon went away, or whose
// session failed, is reopened once with a new session, and a session that failed at random (as
// KWallet's do) as often as the call limit allows.
namespace KeldrinCore::SecretStore {

// Which item: the `account` attribute beside `service` = the application identifier, and the
// label a new item gets.
struct Item {
    const char* account;
    const char* label;
};
extern const Item vault;           // the accounts' document
extern const Item backupPassword;  // the automatic backups' password, UTF-8

// The item's secret, byte for byte; none when no item exists. Fails as `locked` while a collection
// that could hold the item stays locked, even when the search found nothing. With several
// matching items, the one written last.
std::optional<QByteArray> read(const Item& item);
// Replaces the secret of the existing item in place, whoever created it: with several, only the
// one read() takes. Creates the item in the default collection only when there is none and no
// collection that could hold one is locked. `sawNothing`: the caller's last read found no item;
// finding one holding other bytes then fails as `conflict` and leaves it unchanged.
void write(const Item& item, const QByteArray& bytes, bool sawNothing = false);
// Reads the item's secret (none: no item) and, in the same call, stores what `update` makes of it
// in its place, or in a new item; bytes equal to the stored ones are not written again. `update`
// throws to leave the item as it is. A retried call reads again and calls `update` again.
using Update = std::function<QByteArray(const std::optional<QByteArray>& current)>;
void update(const Item& item, const Update& update);
// Deletes every matching item; failures are dropped.
void remove(const Item& item);

}  // namespace KeldrinCore::SecretStore
