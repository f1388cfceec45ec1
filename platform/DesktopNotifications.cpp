/*
 * Sends each notice as an asynchronous Notify call, so a slow or absent server does not hold up
 * the caller. The id the server returns is kept in `m_lastId` and sent with the next notice, which
 * then takes the earlier one's place.
 */
#include "DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace Platform {

DesktopNotifications::DesktopNotifications(const QString& applicationId, QObject* parent)
    : QObject(parent), m_applicationId(applicationId)
{
}

void DesktopNotifications::show(const QString& summary)
{
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // A notice that is not worth keeping in the desktop's history once it has been seen.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), m_applicationId},
                            {QStringLiteral("transient"), true}};
    // The order is fixed by the notification protocol. An id of 0 asks for a new notice: if the
    // server answers 7, the next call sends 7 and replaces it. The application id doubles as the
    // icon name, and -1 leaves the display time to the server.
    notify << QStringLiteral("Keldrin") << m_lastId << m_applicationId << summary << QString() << QStringList()
           << hints << -1;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // After an error the earlier id stays.
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isValid())
            m_lastId = reply.value();
        call->deleteLater();
    });
}

}  // namespace Platform
