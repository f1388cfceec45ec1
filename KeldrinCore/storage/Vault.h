#pragma once

#include <KeldrinCore/Models.h>
#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/VaultError.h>

#include <QByteArray>
#include <QFuture>
#include <QList>

#include <memory>

namespace KeldrinCore {

class AuthContext;

// The stored document: {"format":2,"accounts":[...]}; format 3 when it holds a Steam account.
struct VaultPayload {
    qint64 format = 2;
    QList<Account> accounts;

    // Compact UTF-8 JSON; never contains a raw line break, nor a raw "{" inside a text.
    QByteArray encoded() const;
    // Strict: both keys, an integral format, every account well-formed; none otherwise.
    static std::optional<VaultPayload> decode(const QByteArray& bytes);
    bool operator==(const VaultPayload&) const = default;
};

struct VaultLoadResult {
    QList<Account> accounts;
    bool needsReown = false;
    // Written by a newer version: rewriting it in our layout would drop what we don't know.
    bool readOnly = false;
    // Whether an item was there at all; a save after a load that found none must not meet one.
    bool itemFound = false;
};

// What a save stored: the list asked for, or, when another writer had changed the stored list
// since, the two merged (`merged`).
struct VaultSaveResult {
    QList<Account> accounts;
    bool merged = false;
};

// All accounts, secrets included, in one Secret Service item (service = the application
// identifier, account = "vault") of the user's default collection.
namespace Vault {

// What the caller's last load found. A save made after a load that found no item fails as
// `conflict` when it meets one after all (hidden from that load, or written since by another
// client) rather than overwrite it.
enum class LastLoad { foundItem, foundNothing };

// The context is the record of the unlock; the Secret Service itself takes no such proof.
VaultLoadResult load(std::shared_ptr<AuthContext> context);                        // throws VaultError
void save(const QList<Account>& accounts, std::shared_ptr<AuthContext> context);   // throws VaultError
void save(const QList<Account>& accounts, std::shared_ptr<AuthContext> context, LastLoad lastLoad);
// Run on the global thread pool; a failed future carries the VaultError itself.
QFuture<VaultLoadResult> loadAsync(std::shared_ptr<AuthContext> context);
QFuture<void> saveAsync(QList<Account> accounts, std::shared_ptr<AuthContext> context);
QFuture<void> saveAsync(QList<Account> accounts, std::shared_ptr<AuthContext> context, LastLoad lastLoad);
// Saves over `base`, the list that the last load or save left stored. The item is read again
// first: when another writer has changed it since, their changes and ours are merged and the
// merged list is stored. A stored document that cannot be read fails as `encoding`, one of a
// newer version as `conflict`; either way nothing is written.
VaultSaveResult save(const QList<Account>& accounts, const QList<Account>& base, std::shared_ptr<AuthContext> context);
QFuture<VaultSaveResult> saveAsync(QList<Account> accounts, QList<Account> base, std::shared_ptr<AuthContext> context);
// Rewrites the stored document in the current layout, in place; never fails, never deletes.
void reown(const QList<Account>& accounts);
void deleteAll();

// What a stored document holds; throws VaultError(encoding) for bytes that are neither layout.
VaultLoadResult decodeDocument(const QByteArray& bytes);

}  // namespace Vault

}  // namespace KeldrinCore
