#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// What the views tell a screen reader beyond what their items say by themselves.
class ScreenReader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Reads a notice out again whose text changed while it stayed on screen: screen readers
    // speak an alert when it shows, not when its text changes.
    Q_INVOKABLE void announce(QQuickItem* item);
    // Puts sibling items in this order among their parent's children, which is the order screen
    // readers and Tab meet them in: a list's rows in the order shown, however they were made.
    Q_INVOKABLE static void keepInOrder(const QList<QQuickItem*>& items);

signals:
    // A notice was read out (what tests listen to).
    void announced(QQuickItem* item);
};
