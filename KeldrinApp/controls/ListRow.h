#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A list's row as a screen reader meets it: a list item whose name and description are read
// when asked, from the item's `spokenName` and `spokenDescription` properties. They may change
// every second (a row's seconds left) without a word on the bus: nothing is announced at rest.
// An item with `spokenExpanded` is a disclosure (its role and name from its Accessible
// properties) with the expanded or collapsed state that Qt Quick cannot give it.
class ListRow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "第 3 个，共 11 个" for the third of eleven (index from 0).
    Q_INVOKABLE static QString position(int index, int count);
    // Tells screen readers that a disclosure opened or closed.
    Q_INVOKABLE static void expandedChanged(QQuickItem* item);
    // A code read digit by digit: "7 1 0 2 3 4".
    Q_INVOKABLE static QString digits(const QString& code);
};
