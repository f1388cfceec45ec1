#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QThread>
#include <QVariantMap>

namespace Platform {

namespace {

const QString applicationInterface = QStringLiteral("org.freedesktop.Application");

// The launch's token: X11 startup notification, or the Wayland activation token.
QString startupToken(const QVariantMap& platformData)
{
    for (const char* key : {"desktop-startup-id", "activation-token"}) {
        const QString token = platformData.value(QLatin1String(key)).toString();
        if (!token.isEmpty())
            return token;
    }
    return {};
}

// The exported object itself, not an adaptor: only the object a call is delivered to has its context.
class ApplicationObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationObject(SingleInstance* instance) : QObject(instance), m_instance(instance) {}

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData)
    {
        // While quitting, the launch must wait and start afresh rather than count on this window.
        if (m_instance->isQuitting()) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("quitting"));
            return;
        }
        emit m_instance->activated(startupToken(platformData));
    }
    // No files and no actions: either way the window is what was asked for.
    Q_SCRIPTABLE void Open(const QStringList&, const QVariantMap& platformData) { Activate(platformData); }
    Q_SCRIPTABLE void ActivateAction(const QString&, const QVariantList&, const QVariantMap& platformData)
    {
        Activate(platformData);
    }

private:
    SingleInstance* m_instance;
};

}  // namespace

SingleInstance::SingleInstance(const QString& applicationId, QObject* parent)
    : QObject(parent), m_applicationId(applicationId)
{
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    if (!startupId.isEmpty())
        m_platformData.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(startupId));
    const QByteArray activationToken = qgetenv("XDG_ACTIVATION_TOKEN");
    if (!activationToken.isEmpty())
        m_platformData.insert(QStringLiteral("activation-token"), QString::fromUtf8(activationToken));
}

QString SingleInstance::objectPath(const QString& applicationId)
{
    QString path = QLatin1Char('/') + applicationId;
    path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

bool SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;

    // The object first, so whoever sees the name owned can already call it.
    auto* application = new ApplicationObject(this);
    // An instance that is quitting still owns the name until its last write is done: wait for it
    // rather than run beside it or hand over to a window that is going away.
    const QDeadlineTimer patience(std::chrono::seconds(30));
    do {
        bus.registerObject(objectPath(m_applicationId), application, QDBusConnection::ExportScriptableSlots);
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
            m_applicationId, QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceRegistered)
            return true;  // a bus that would not say is no reason to show no window at all
        bus.unregisterObject(objectPath(m_applicationId));
        if (activateRunningInstance(bus))
            return false;
        QThread::msleep(200);
    } while (!patience.hasExpired());
    return true;
}

bool SingleInstance::activateRunningInstance(QDBusConnection& bus) const
{
    QDBusMessage activate = QDBusMessage::createMethodCall(m_applicationId, objectPath(m_applicationId),
                                                           applicationInterface, QStringLiteral("Activate"));
    activate << m_platformData;
    const QDBusMessage reply = bus.call(activate, QDBus::Block, 10000);
    // No reply at all: the instance is there but busy; it still owns the list, so this one ends.
    return reply.type() == QDBusMessage::ReplyMessage || reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.NoReply");
}

}  // namespace Platform

#include "SingleInstance.moc"
