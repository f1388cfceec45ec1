// The application's window started as the app starts it, for tst_waylandsession: once the window
// is on screen it prints "platform=<name> window=<id> pin=<visible|hidden>"; each "pin" line on
// standard input then presses the pin button and is answered with "pinned".
#include <state/AppState.h>

#include <platform/Clipboard.h>
#include <platform/WindowSystem.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <unistd.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(KeldrinPlugin)

int main(int argc, char* argv[])
{
    Platform::WindowSystem::chooseForSession();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    AppState state(Platform::Clipboard::system());
    AppState::setInstance(&state);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Keldrin/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    // The command bar is made just after the lock screen's first frame.
    QQuickItem* pin = nullptr;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, &app, [&] {
        pin = window->findChild<QQuickItem*>(QStringLiteral("pinButton"));
        if (!pin)
            return;
        look.stop();
        // Whether the window offers its pin button at all: behind the lock screen the whole bar
        // is out of sight, so the button's own condition is asked.
        QQmlExpression offered(qmlContext(pin), pin, QStringLiteral("Desktop.pinningAvailable"));
        std::printf("platform=%s window=%llu pin=%s\n", qPrintable(QGuiApplication::platformName()),
                    static_cast<unsigned long long>(window->winId()), offered.evaluate().toBool() ? "visible" : "hidden");
        std::fflush(stdout);
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, &look, qOverload<>(&QTimer::start), Qt::SingleShotConnection);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64];
        if (!std::fgets(line, sizeof line, stdin)) {
            QCoreApplication::quit();
            return;
        }
        if (pin)
            QMetaObject::invokeMethod(pin, "activated");
        std::printf("pinned\n");
        std::fflush(stdout);
    });
    return app.exec();
}
