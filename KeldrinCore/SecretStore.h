#pragma once

#include <QByteArray>

#include <optional>

// The vault's one Secret Service item, reached through libsecret. Every failure is a VaultError:
// a collection that stays locked is `locked`, a missing or silent Secret Service is
// `osStatus(-25291)`. No call waits forever, and a connection whose daemon went away is reopened.
namespace KeldrinCore::SecretStore {

// The item's secret; none when no item exists. An item in a locked collection is never "none".
// With several matching items, the one written last.
std::optional<QByteArray> read();
// Replaces the secret of the existing item in place, whoever created it: with several, only the
// one read() takes. Creates the item in the default collection only when there is none.
void write(const QByteArray& bytes);
// Deletes every matching item; failures are dropped.
void remove();

}  // namespace KeldrinCore::SecretStore
