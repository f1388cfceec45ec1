/*
 * Asks the desktop portal over the session bus to show a file dialog and turns its answer into a
 * signal. The public calls differ in the method and options they pass to request(), which
 * subscribes to the Response through watch(), sends the call and returns without waiting.
 * response() later ends the subscription and emits the outcome. m_requestPath ties the steps
 * together: it is non-empty while a Response is awaited, which is what isOpen() reports.
 */
#include "PortalFileChooser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QGuiApplication>
#include <QWindow>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One (type, pattern) pair of a filter; type 0 is a glob pattern, 1 a MIME type.
struct FilterRule {
    uint type = 1;
    QString pattern;
};
struct PortalFilter {
    QString name;
    QList<FilterRule> rules;
};

// Marshals as the D-Bus structure (us); the reader below must take the fields in the same order.
QDBusArgument& operator<<(QDBusArgument& out, const FilterRule& rule)
{
    out.beginStructure();
    out << rule.type << rule.pattern;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, FilterRule& rule)
{
    in.beginStructure();
    in >> rule.type >> rule.pattern;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const PortalFilter& filter)
{
    out.beginStructure();
    out << filter.name << filter.rules;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilter& filter)
{
    in.beginStructure();
    in >> filter.name >> filter.rules;
    in.endStructure();
    return in;
}

}  // namespace

// The macro specialises a Qt template, so it has to stand at global scope, outside namespace
// Platform.
Q_DECLARE_METATYPE(FilterRule)
Q_DECLARE_METATYPE(PortalFilter)

namespace Platform {

namespace {

// The portal takes a folder as a null-terminated byte string.
QByteArray folderBytes(const QString& folder)
{
    QByteArray bytes = QFile::encodeName(folder);
    // QByteArray does not count its own hidden terminator in its size, so the zero is appended to
    // be sent: "/tmp" goes out as five bytes.
    bytes.append('\0');
    return bytes;
}

// The portal's handle for the parent is "x11:" and the window id in hexadecimal, so id 255 gives
// "x11:ff". Without a window, or on a platform other than xcb, it is empty and the dialog has no
// parent.
QString parentWindowId(QWindow* window)
{
    if (window && QGuiApplication::platformName() == QLatin1String("xcb"))
        return QStringLiteral("x11:") + QString::number(window->winId(), 16);
    return {};
}

}  // namespace

PortalFileChooser::PortalFileChooser(QObject* parent) : QObject(parent)
{
    // QtDBus can marshal a custom type held in a QVariant only once it is registered, so this has
    // to precede the first open().
    qDBusRegisterMetaType<FilterRule>();
    qDBusRegisterMetaType<QList<FilterRule>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
}

void PortalFileChooser::open(QWindow* parent, const QString& title, const QString& acceptLabel,
                             const QList<Filter>& filters, bool multiple, const QString& currentFolder)
{
    QList<PortalFilter> portalFilters;
    for (const Filter& filter : filters) {
        PortalFilter portalFilter{filter.name, {}};
        for (const QString& glob : filter.globs)
            portalFilter.rules.append(FilterRule{0, glob});
        for (const QString& type : filter.mimeTypes)
            portalFilter.rules.append(FilterRule{1, type});
        portalFilters.append(portalFilter);
    }
    QVariantMap options{
        {QStringLiteral("multiple"), multiple},
        {QStringLiteral("modal"), true},
        {QStringLiteral("accept_label"), acceptLabel},
        {QStringLiteral("filters"), QVariant::fromValue(portalFilters)},
    };
    // The portal expects current_filter to be one of the filters, hence a copy of the first;
    // first() needs a non-empty list.
    if (!portalFilters.isEmpty())
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(portalFilters.first()));
    if (!currentFolder.isEmpty())
        options.insert(QStringLiteral("current_folder"), folderBytes(currentFolder));
    request(QStringLiteral("OpenFile"), parent, title, options);
}

void PortalFileChooser::openFolder(QWindow* parent, const QString& title, const QString& acceptLabel,
                                   const QString& currentFolder)
{
    // The portal has no separate method for folders: the directory option turns OpenFile into a
    // folder chooser.
    QVariantMap options{
        {QStringLiteral("multiple"), false},
        {QStringLiteral("modal"), true},
        {QStringLiteral("directory"), true},
        {QStringLiteral("accept_label"), acceptLabel},
    };
    if (!currentFolder.isEmpty())
        options.insert(QStringLiteral("current_folder"), folderBytes(currentFolder));
    request(QStringLiteral("OpenFile"), parent, title, options);
}

void PortalFileChooser::save(QWindow* parent, const QString& title, const QString& acceptLabel,
                             const QString& currentName)
{
    request(QStringLiteral("SaveFile"), parent, title,
            QVariantMap{{QStringLiteral("modal"), true},
                        {QStringLiteral("accept_label"), acceptLabel},
                        {QStringLiteral("current_name"), currentName}});
}

void PortalFileChooser::request(const QString& method, QWindow* parent, const QString& title, QVariantMap options)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // One dialog at a time: while a Response is awaited, a further call returns here and leaves
    // the pending one untouched.
    if (isOpen())
        return;
    // This is emitted before open() returns, so receivers must be connected by then.
    if (!bus.isConnected()) {
        emit unavailable();
        return;
    }
    // Counting up gives each request its own path. With the bus name ":1.42" the first is
    // /org/freedesktop/portal/desktop/request/1_42/keldrin1: the colon is cut off and dots become
    // underscores, as an object path allows neither.
    const QString token = QStringLiteral("keldrin%1").arg(++m_nextToken);
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // The portal answers on a request object whose path follows from our name and the token;
    // listening there before the call means an early answer cannot be missed.
    if (!watch(portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token)) {
        emit unavailable();
        return;
    }
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface, method);
    call << parentWindowId(parent) << title << options;
    // The call itself returns at once; the choice comes later as the request's Response.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 25000), this);
    // Runs later from the event loop; with this object as context, it is dropped if the chooser is
    // destroyed first.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* pending) {
        pending->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *pending;
        if (reply.isError()) {
            unwatch();
            emit unavailable();
            return;
        }
        // Older portals choose their own path.
        const QString path = reply.value().path();
        // isOpen() is false when the Response overtook this reply; watching again would then wait
        // for an answer already given.
        if (isOpen() && path != m_requestPath) {
            unwatch();
            if (!watch(path))
                emit unavailable();
        }
    });
}

bool PortalFileChooser::watch(const QString& path)
{
    const bool ok = QDBusConnection::sessionBus().connect(portalService, path, requestInterface,
                                                          QStringLiteral("Response"), this,
                                                          SLOT(response(uint, QVariantMap)));
    // Keeping the path only on success lets it double as the open state and tells unwatch() what
    // to undo.
    m_requestPath = ok ? path : QString();
    return ok;
}

void PortalFileChooser::unwatch()
{
    if (m_requestPath.isEmpty())
        return;
    QDBusConnection::sessionBus().disconnect(portalService, m_requestPath, requestInterface,
                                             QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    m_requestPath.clear();
}

void PortalFileChooser::response(uint code, const QVariantMap& results)
{
    // Done before any signal goes out, so a receiver may start the next dialog straight from its
    // slot: isOpen() is already false.
    unwatch();
    if (code == 1) {
        emit cancelled();
        return;
    }
    if (code != 0) {
        // The portal could not show a chooser after all.
        emit unavailable();
        return;
    }
    QList<QUrl> files;
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    for (const QString& uri : uris)
        files.append(QUrl(uri));
    emit chosen(files);
}

}  // namespace Platform
