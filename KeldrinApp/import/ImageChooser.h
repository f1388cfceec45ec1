#pragma once

#include <platform/PortalFileChooser.h>

#include <QList>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QWindow;
Q_MOC_INCLUDE(<QWindow>)

// "选择图片…": the desktop's chooser through the portal where one answers; otherwise the view
// shows its own dialog (fallbackNeeded).
class ImageChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

public:
    static const QString title;  // "选择图片"

    explicit ImageChooser(QObject* parent = nullptr);

    bool isOpen() const { return m_portal.isOpen(); }
    Q_INVOKABLE void choose(QWindow* window);

signals:
    void chosen(const QList<QUrl>& files);
    void fallbackNeeded();
    void openChanged();

private:
    Platform::PortalFileChooser m_portal;
};
