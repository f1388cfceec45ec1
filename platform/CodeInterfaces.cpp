/*
 * Puts three objects on the session bus, one for each client: the Shell's search, KRunner and the
 * command line. All of them read from one forwarder, `m_source`, so the application can set or
 * change the real source later without registering anything again. If there is no session bus,
 * nothing is created.
 */
#include "CodeInterfaces.h"

#include "CodeService.h"
#include "DesktopNotifications.h"
#include "KRunnerRunner.h"
#include "ShellSearchProvider.h"

#include <QDBusConnection>

namespace Platform {

CodeInterfaces::CodeInterfaces(const QString& applicationId, QObject* parent)
    : QObject(parent), m_applicationId(applicationId)
{
    CodeSource* source = &m_source;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto* notifications = new DesktopNotifications(applicationId, this);
    // Only slots marked Q_SCRIPTABLE can be called from the bus.
    bus.registerObject(ShellSearchProvider::objectPath(applicationId),
                       new ShellSearchProvider(source, notifications, applicationId, this),
                       QDBusConnection::ExportScriptableSlots);
    bus.registerObject(KRunnerRunner::objectPath, new KRunnerRunner(source, notifications, applicationId, this),
                       QDBusConnection::ExportScriptableSlots);
    bus.registerObject(CodeService::objectPath(applicationId), new CodeService(source, this),
                       QDBusConnection::ExportScriptableSlots);
}

CodeInterfaces::~CodeInterfaces()
{
    // `m_source` is destroyed before the QObject base deletes the children that point to it, so
    // they leave the bus first.
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(ShellSearchProvider::objectPath(m_applicationId));
    bus.unregisterObject(KRunnerRunner::objectPath);
    bus.unregisterObject(CodeService::objectPath(m_applicationId));
}

}  // namespace Platform
