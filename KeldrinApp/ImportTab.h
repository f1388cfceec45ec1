#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The import sheet's tabs, in tab-bar order.
namespace ImportTab {
Q_NAMESPACE
QML_ELEMENT

enum Tab {
    scan,
    image,
    link,
    manual,
    // QML reaches enum values only by capitalised names.
    Scan = scan,
    Image = image,
    Link = link,
    Manual = manual,
};
Q_ENUM_NS(Tab)

// The title doubles as the raw value.
QString title(Tab tab);
std::optional<Tab> fromTitle(const QString& title);

}  // namespace ImportTab
