#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// The display order of the accounts: identifiers only, kept in the user's settings
// ($XDG_CONFIG_HOME/<application identifier>.shared.conf, key "order"), apart from the secrets.
namespace KeldrinCore::OrderStore {

QString suiteName();
// Stored identifiers in stored order; a value that is not a list of strings gives an empty
// order, and strings that are not canonical UUIDs are skipped.
QList<QUuid> load();
// Replaces the stored order; identifiers are written in upper case.
void save(const QList<QUuid>& order);

}  // namespace KeldrinCore::OrderStore
