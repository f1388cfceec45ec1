// A Secret Service that takes its name on the session bus and then never answers anything: what a
// hung keyring daemon looks like to a client.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVirtualObject>

namespace {

class Silence : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Handled, and no reply ever goes out.
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Silence silence;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/"), &silence, QDBusConnection::SubPath)
        || !bus.registerService(QStringLiteral("org.freedesktop.secrets")))
        return 1;
    return app.exec();
}
