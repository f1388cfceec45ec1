// A desktop portal for tests on the private session bus: the Settings interface with the
// appearance's colour scheme, and a FileChooser whose OpenFile and SaveFile answer with the given files.
// Usage: stand_in_portal [--scheme N] [--cancel] [URI...]
// Prints "ready" once it owns its name, and one line per OpenFile call with what it was asked:
// title, multiple, and the filters as "name:type,type". The test changes the scheme through
// app.keldrin.test.Portal.SetColorScheme(u), which emits SettingChanged like a real portal.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTextStream>
#include <QTimer>

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// A map nested in a message's arguments arrives still marshalled, as a QDBusArgument, which
// QVariant::toMap() cannot read; that case needs qdbus_cast. A plain map passes through, and
// anything else becomes an empty map.
QVariantMap toMap(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// a(sa(us)) as "name:pattern,pattern;name:…"
QString describeFilters(const QVariant& value)
{
    QStringList out;
    // A call without the option hands in an invalid QVariant, which gives an empty description.
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    // The begin and end calls must mirror the signature exactly, because atEnd() speaks of the
    // container entered last: the outer loop counts filters, the inner one the patterns of one
    // filter.
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString name;
        QStringList patterns;
        arg.beginStructure();
        arg >> name;
        arg.beginArray();
        while (!arg.atEnd()) {
            uint type = 0;
            QString pattern;
            arg.beginStructure();
            arg >> type >> pattern;
            arg.endStructure();
            // Type 1 is a MIME type and stays bare. A filter "Images" with (0, "*.png") and (1,
            // "image/png") becomes "Images:glob *.png,image/png".
            patterns << (type == 1 ? pattern : QStringLiteral("glob ") + pattern);
        }
        arg.endArray();
        arg.endStructure();
        out << name + QLatin1Char(':') + patterns.join(QLatin1Char(','));
    }
    arg.endArray();
    return out.join(QLatin1Char(';'));
}

// Answers calls by member name and argument count alone, without looking at the interface. Every
// path sends its own reply and returns true, which tells Qt that the message is dealt with.
class Portal : public QDBusVirtualObject {
public:
    uint scheme = 0;
    bool cancel = false;
    QStringList uris;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // A copy shares the same underlying connection, and the delayed response below can hold it
        // after this call has returned.
        QDBusConnection bus = connection;
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == QLatin1String("Read") && args.size() == 2) {
            if (args[0].toString() == appearance && args[1].toString() == colorScheme) {
                // Like portals before version 2: the value inside one more variant.
                bus.send(message.createReply(
                    QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))))));
            } else {
                bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                  QStringLiteral("no such setting")));
            }
            return true;
        }
        // The new value is stored before the signal goes out, so a Read that follows the signal
        // sees it. The signal precedes the reply, so it is already sent when the caller gets its
        // answer. Its value sits in one variant, not two as in Read.
        if (member == QLatin1String("SetColorScheme") && args.size() == 1) {
            scheme = args[0].toUInt();
            QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                              QStringLiteral("org.freedesktop.portal.Settings"),
                                                              QStringLiteral("SettingChanged"));
            changed << appearance << colorScheme << QVariant::fromValue(QDBusVariant(scheme));
            bus.send(changed);
            bus.send(message.createReply());
            return true;
        }
        // The arguments are the parent window, the title and the options.
        if ((member == QLatin1String("OpenFile") || member == QLatin1String("SaveFile")) && args.size() == 3) {
            const QVariantMap options = toMap(args[2]);
            if (member == QLatin1String("SaveFile"))
                QTextStream(stdout) << "SaveFile title=" << args[1].toString()
                                    << " current_name=" << options.value(QStringLiteral("current_name")).toString() << Qt::endl;
            else
                QTextStream(stdout) << "OpenFile title=" << args[1].toString()
                                    << " multiple=" << (options.value(QStringLiteral("multiple")).toBool() ? "true" : "false")
                                    << " filters=" << describeFilters(options.value(QStringLiteral("filters")))
                                    << (options.value(QStringLiteral("directory")).toBool() ? " directory=true" : "")
                                    << Qt::endl;
            // The request path follows the portal convention, so a client can work it out and
            // subscribe before calling: sender ":1.42" with token "t1" gives
            // ".../request/1_42/t1".
            QString sender = message.service().mid(1);
            sender.replace(QLatin1Char('.'), QLatin1Char('_'));
            const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender
                                   + QLatin1Char('/') + options.value(QStringLiteral("handle_token")).toString();
            bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
            // The person takes a moment to choose.
            QTimer::singleShot(100, [bus, handle, this]() mutable {
                // Runs from the event loop, after the reply with the handle. `cancel` and `uris`
                // are read only now, through `this`, which stays valid because main keeps the
                // portal until the loop ends.
                QDBusMessage response = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                                   QStringLiteral("Response"));
                // Code 0 means success and 1 means cancelled by the user; a cancelled request
                // carries an empty list.
                response << uint(cancel ? 1 : 0)
                         << QVariantMap{{QStringLiteral("uris"), cancel ? QStringList() : uris}};
                bus.send(response);
            });
            return true;
        }
        // An unknown member, or a known one with another argument count, fails at once instead of
        // leaving the caller to time out.
        bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Portal portal;
    QStringList args = app.arguments().mid(1);
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // The value is taken off the list together with its option; text that is no number gives
        // 0.
        if (arg == QLatin1String("--scheme") && !args.isEmpty())
            portal.scheme = args.takeFirst().toUInt();
        else if (arg == QLatin1String("--cancel"))
            portal.cancel = true;
        else
            portal.uris << arg;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so whoever sees the name appear can call it
    // straight away. If either step fails, the process exits with 1 and never prints "ready".
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        return 1;
    // Qt::endl flushes, so a parent reading through a pipe sees the line before the event loop
    // starts.
    QTextStream(stdout) << "ready" << Qt::endl;
    return app.exec();
}
