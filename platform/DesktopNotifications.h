#pragma once

#include <QObject>
#include <QString>

namespace Platform {

// Short notices through the desktop's notification server (org.freedesktop.Notifications). A
// new notice replaces the last one rather than piling up; without a server nothing is shown.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    explicit DesktopNotifications(const QString& applicationId, QObject* parent = nullptr);

    void show(const QString& summary);

private:
    QString m_applicationId;
    uint m_lastId = 0;
};

}  // namespace Platform
