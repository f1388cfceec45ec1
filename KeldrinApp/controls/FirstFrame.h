#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Tells, once, that a window has put its next frame on the screen: what it needs only later is
// made after that. The signal arrives through the event loop on the object's own thread, whichever
// thread the window renders on, and never in the middle of a frame.
class FirstFrame : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)

public:
    using QObject::QObject;

    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);

signals:
    void windowChanged();
    void shown();

private:
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_swapped;
    bool m_told = false;
};
