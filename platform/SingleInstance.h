#pragma once

#include <QObject>

class QDBusConnection;
#include <QString>
#include <QVariantMap>

namespace Platform {

// One process per session. The first owns the application id as a name on the session bus and
// answers org.freedesktop.Application there; a later launch asks it to come forward and ends.
// Without a session bus every process runs on its own, as there is nobody to ask.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // Made before the QGuiApplication, which takes the launch's startup token out of the environment.
    explicit SingleInstance(const QString& applicationId, QObject* parent = nullptr);

    // True when this process should run. False when another instance runs and was asked to show
    // its window, with this launch's startup token, so that the window manager brings it forward.
    bool claim();

    // The object path org.freedesktop.Application lives at for `applicationId`.
    static QString objectPath(const QString& applicationId);

    // Set once the process is on its way out: later launches wait for it to end instead.
    void setQuitting() { m_quitting = true; }
    bool isQuitting() const { return m_quitting; }

signals:
    // Another launch (or the desktop, through D-Bus activation) wants the window; `startupId` is
    // the launch's startup-notification token, empty when it came without one.
    void activated(const QString& startupId);

private:
    bool activateRunningInstance(QDBusConnection& bus) const;

    QString m_applicationId;
    QVariantMap m_platformData;  // this launch's startup token, for the instance already running
    bool m_quitting = false;
};

}  // namespace Platform
