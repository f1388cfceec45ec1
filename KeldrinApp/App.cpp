#include "AppState.h"

#include <platform/Clipboard.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(KeldrinPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Keldrin"));
    QGuiApplication::setDesktopFileName(QStringLiteral(KELDRIN_APP_ID));

    AppState state(Platform::Clipboard::system());
    AppState::setInstance(&state);

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Keldrin/Main.qml")));
    return app.exec();
}
