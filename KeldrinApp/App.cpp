#include "CommandLine.h"
#include "InterfaceFont.h"
#include "Lifetime.h"

#include <state/AppState.h>

#include <platform/Clipboard.h>
#include <platform/ProcessHardening.h>
#include <platform/SingleInstance.h>
#include <platform/SystemLanguage.h>
#include <platform/WindowActivation.h>
#include <platform/WindowSystem.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(KeldrinPlugin)

int main(int argc, char* argv[])
{
    if (const auto status = CommandLine::handle(argc, argv))
        return *status;
    Platform::hardenProcess();
    Platform::WindowSystem::chooseForSession();
    Platform::WindowSystem::drawInOneWakeup();

    // The window changes a few small areas once a second all day long: the software renderer
    // repaints just those, where a GPU renderer redraws the whole window and keeps a driver
    // resident. QT_QUICK_BACKEND still chooses another one.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Two processes would each write their own list over the other's.
    Platform::SingleInstance instance(QStringLiteral(KELDRIN_APP_ID));
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Keldrin"));
    QGuiApplication::setDesktopFileName(QStringLiteral(KELDRIN_APP_ID));

    // Every control is drawn to our own measures on top of the plain style, whatever the desktop's.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    InterfaceFont::use();
    // Qt's own dialogs (the file dialog where no portal answers) speak the interface's language.
    Platform::SystemLanguage::translateQt();

    if (!instance.claim())
        return 0;

    AppState state(Platform::Clipboard::system());
    AppState::setInstance(&state);

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Keldrin/Main.qml")));
    QObject::connect(&instance, &Platform::SingleInstance::activated, &app, [&engine](const QString& startupId) {
        const QList<QObject*> roots = engine.rootObjects();
        if (!roots.isEmpty())
            Platform::bringForward(qobject_cast<QWindow*>(roots.first()), startupId);
    });
    return runUntilQuit(app, state, instance);
}
