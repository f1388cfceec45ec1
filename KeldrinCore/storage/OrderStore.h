#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The display order of the accounts: identifiers only, kept in the user's settings
// ($XDG_CONFIG_HOME/<application identifier>.shared.conf, key "order"), apart from the secrets.
namespace KeldrinCore::OrderStore {

QString suiteName();
// Stored identifiers in stored order; a value that is not a list of strings gives an empty
// order, and strings that are not canonical UUIDs are skipped.
QList<QUuid> load();
// Replaces the stored order; identifiers are written in upper case.
void save(const QList<QUuid>& order);

// The day of the last encrypted backup, key "lastBackup" as "YYYY-MM-DD"; none before the first
// or when the value is not such a date.
std::optional<QDate> lastBackup();
void saveLastBackup(QDate day);

}  // namespace KeldrinCore::OrderStore
