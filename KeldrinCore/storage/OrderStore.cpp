/*
 * Keeps two independent values, an identifier list and a date, in one settings file as plain text.
 * Each function opens its own short-lived QSettings on that file, so no state is held between
 * calls and no call order is needed. Writing one key leaves the other alone, and both readers
 * check the stored type before they convert.
 */
#include "OrderStore.h"

#include <KeldrinCore/Uuid.h>

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace KeldrinCore::OrderStore {

namespace {

const QString kOrder = QStringLiteral("order");
const QString kLastBackup = QStringLiteral("lastBackup");

constexpr QSettings::Format format = QSettings::NativeFormat;

// The stored strings, or none when the value is not a list made only of strings. The settings
// file cannot tell a one-element list from a plain string, so a string counts as a list of one.
std::optional<QStringList> storedStrings(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return QStringList{value.toString()};
    case QMetaType::QStringList:
        return value.toStringList();
    // One element that is not a string rejects the whole list, so strings already gathered before
    // it are dropped too.
    case QMetaType::QVariantList: {
        QStringList strings;
        for (const QVariant& element : value.toList()) {
            if (element.typeId() != QMetaType::QString)
                return std::nullopt;
            strings.append(element.toString());
        }
        return strings;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace

// Passed to QSettings as the organization with no application name, which puts the file directly
// in the configuration directory; changing it orphans existing data.
QString suiteName()
{
    return QStringLiteral(KELDRIN_APP_ID) + QStringLiteral(".shared");
}

QList<QUuid> load()
{
    const QSettings settings(format, QSettings::UserScope, suiteName());
    const auto strings = storedStrings(settings.value(kOrder));
    // A key never written yields an invalid variant, which lands here as well.
    if (!strings)
        return {};
    QList<QUuid> order;
    // Duplicates are kept, in their stored places.
    for (const QString& text : *strings) {
        if (const auto id = canonicalUuid(text))
            order.append(*id);
    }
    return order;
}

void save(const QList<QUuid>& order)
{
    QStringList strings;
    strings.reserve(order.size());
    for (const QUuid& id : order)
        strings.append(id.toString(QUuid::WithoutBraces).toUpper());
    QSettings settings(format, QSettings::UserScope, suiteName());
    settings.setValue(kOrder, strings);
}

std::optional<QDate> lastBackup()
{
    const QSettings settings(format, QSettings::UserScope, suiteName());
    const QVariant value = settings.value(kLastBackup);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QDate day = QDate::fromString(value.toString(), Qt::ISODate);
    // Impossible days such as "2023-02-30" parse to an invalid date and end as none.
    return day.isValid() ? std::optional(day) : std::nullopt;
}

void saveLastBackup(QDate day)
{
    QSettings settings(format, QSettings::UserScope, suiteName());
    settings.setValue(kLastBackup, day.toString(Qt::ISODate));
}

}  // namespace KeldrinCore::OrderStore
