#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QWindow;

// What the views tell a screen reader beyond what their items say by themselves.
class ScreenReader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Reads a notice's text out as it appears or changes. Screen readers leave alone a node that
    // merely appears, so every message is told through a notification of its own; the keyboard
    // focus stays where it is.
    Q_INVOKABLE void announce(QQuickItem* item);
    // Reads out a message that no item on screen shows, such as where a moved row went.
    Q_INVOKABLE void say(const QString& text);

    // Puts sibling items in this order among their parent's children, which is the order screen
    // readers and Tab meet them in: a list's rows in the order shown, however they were made.
    Q_INVOKABLE static void keepInOrder(const QList<QQuickItem*>& items);

signals:
    // A notice was read out (what tests listen to).
    void announced(QQuickItem* item);
    // A message went to the screen reader, with its text.
    void said(const QString& text);

private:
    void tell(const QString& text, QWindow* window);

    QPointer<QQuickItem> m_lastItem;
    QString m_lastText;
    QElapsedTimer m_lastTold;
};
