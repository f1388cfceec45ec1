/*
 * Narrows the account list to a search by scanning each account's text for the query.
 */
#include "AccountFilter.h"

#include <KeldrinCore/Text.h>

using namespace KeldrinCore;

QList<Account> filterAccounts(const QList<Account>& accounts, const QString& query)
{
    if (query.isEmpty())
        return accounts;
    // Both sides are composed to NFC, so an accent typed as a separate mark still matches.
    const QString needle = Text::lower(query).normalized(QString::NormalizationForm_C);
    QList<Account> matching;
    for (const Account& account : accounts) {
        if (account.searchText().normalized(QString::NormalizationForm_C).contains(needle))
            matching.append(account);
    }
    return matching;
}
