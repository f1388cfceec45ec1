#include "VaultMerge.h"

#include <QHash>

#include <algorithm>

namespace KeldrinCore::Vault {

namespace {

QHash<QUuid, const Account*> byId(const QList<Account>& accounts)
{
    QHash<QUuid, const Account*> index;
    for (const Account& account : accounts)
        index.insert(account.id, &account);
    return index;
}

}  // namespace

QList<Account> merge(const QList<Account>& base, const QList<Account>& ours, const QList<Account>& theirs)
{
    const auto before = byId(base);
    const auto stored = byId(theirs);
    QList<Account> merged;
    for (const Account& account : ours) {
        const Account* was = before.value(account.id);
        const Account* their = stored.value(account.id);
        if (!their) {
            // Gone from theirs: kept when it is new to us, or when we changed it since.
            if (!was || !(*was == account))
                merged.append(account);
            continue;
        }
        const bool weChanged = !was || !(*was == account);
        Account taken = weChanged ? account : *their;
        taken.counter = std::max(account.counter, their->counter);
        merged.append(std::move(taken));
    }
    const auto kept = byId(ours);
    for (const Account& account : theirs) {
        // Theirs alone: new to us unless we had it and deleted it.
        if (!kept.contains(account.id) && !before.contains(account.id))
            merged.append(account);
    }
    return merged;
}

}  // namespace KeldrinCore::Vault
