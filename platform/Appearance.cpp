#include "Appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace Platform {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on its version.
uint unwrapScheme(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

}  // namespace

Appearance::Appearance(QObject* parent) : QObject(parent)
{
    if (qGuiApp)
        qGuiApp->installEventFilter(this);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The slot takes the whole message: a slot with a QDBusVariant parameter cannot be connected
    // before that type is registered, and the connection then silently never fires.
    m_live = bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                         SLOT(portalSettingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    // Asynchronous, so a missing portal cannot hold up the first frame.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        QDBusPendingReply<QDBusVariant> reply = *call;
        if (!reply.isError())
            setColorScheme(unwrapScheme(QVariant::fromValue(reply.value())));
        call->deleteLater();
    });
}

void Appearance::portalSettingChanged(const QDBusMessage& message)
{
    const QVariantList args = message.arguments();
    if (args.size() == 3 && args[0].toString() == appearanceGroup && args[1].toString() == colorSchemeKey)
        setColorScheme(unwrapScheme(args[2]));
}

void Appearance::setColorScheme(uint scheme)
{
    if (scheme > 2)
        scheme = 0;
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit changed();
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        emit changed();
    return QObject::eventFilter(watched, event);
}

bool Appearance::paletteIsDark() const
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool Appearance::dark() const
{
    if (m_scheme == 1)
        return true;
    if (m_scheme == 2)
        return false;
    return paletteIsDark();
}

QColor Appearance::window() const
{
    // The palette's colour where it agrees with the preference; a plain one where the toolkit's
    // palette does not follow the desktop.
    if (dark() == paletteIsDark())
        return QGuiApplication::palette().color(QPalette::Window);
    return dark() ? QColor(0x24, 0x24, 0x26) : QColor(0xEC, 0xEC, 0xEC);
}

QColor Appearance::separator() const
{
    return dark() ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
}

}  // namespace Platform
