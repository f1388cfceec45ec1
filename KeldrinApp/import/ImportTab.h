#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The import sheet's tabs, in tab-bar order.
namespace ImportTab {
Q_NAMESPACE
QML_ELEMENT

enum Tab {
    scan,
    image,
    link,
    manual,
    backup,
    // QML reaches enum values only by capitalised names.
    Scan = scan,
    Image = image,
    Link = link,
    Manual = manual,
    Backup = backup,
};
Q_ENUM_NS(Tab)

}  // namespace ImportTab
