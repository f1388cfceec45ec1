#pragma once

#include <KeldrinCore/Models.h>

#include <QList>

namespace KeldrinCore::Vault {

// The list to store when another writer changed the stored one since we read `base`: their
// accounts and ours, joined by id. Our changes to an account win, and a counter takes the higher
// value of the two. An account that we deleted stays deleted; one that they deleted stays deleted
// unless we changed it. Ours come in our order, then theirs that we did not have.
QList<Account> merge(const QList<Account>& base, const QList<Account>& ours, const QList<Account>& theirs);

}  // namespace KeldrinCore::Vault
