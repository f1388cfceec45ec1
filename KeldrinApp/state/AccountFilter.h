#pragma once

#include <KeldrinCore/Models.h>

#include <QList>
#include <QString>

// The accounts whose search text contains the lower-cased query, in order; an empty query
// keeps them all. Spaces in the query count; canonically equivalent spellings match.
QList<KeldrinCore::Account> filterAccounts(const QList<KeldrinCore::Account>& accounts, const QString& query);
