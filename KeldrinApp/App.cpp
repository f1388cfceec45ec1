#include "CommandLine.h"
#include "InterfaceFont.h"
#include "Lifetime.h"
#include "QmlModules.h"

#include <state/AppState.h>
#include <state/CodeLookup.h>

#include <platform/Clipboard.h>
#include <platform/CodeInterfaces.h>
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
    const CommandLine::Request request = CommandLine::handle(argc, argv);
    if (request.exitStatus)
        return *request.exitStatus;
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

    // Before the name is claimed: a search that started the application is answered at once.
    Platform::CodeInterfaces codes(QStringLiteral(KELDRIN_APP_ID));
    if (!instance.claim())
        return 0;

    AppState state(Platform::Clipboard::system());
    AppState::setInstance(&state);

    QQmlApplicationEngine engine;
    QmlModules::addTo(engine);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    // Started for a search, the application stays locked and windowless, its clock still, until
    // someone asks for the window; the window's lock screen then asks to unlock as at any start.
    const auto showWindow = [&engine, &state](const QString& startupId) {
        if (engine.rootObjects().isEmpty()) {
            state.setClockRunning(true);
            engine.load(QUrl(QStringLiteral("qrc:/Keldrin/Main.qml")));
        }
        const QList<QObject*> roots = engine.rootObjects();
        if (!roots.isEmpty())
            Platform::bringForward(qobject_cast<QWindow*>(roots.first()), startupId);
    };
    CodeLookup lookup(state, showWindow);
    codes.setSource(&lookup);
    if (request.windowless)
        state.setClockRunning(false);
    else
        engine.load(QUrl(QStringLiteral("qrc:/Keldrin/Main.qml")));
    QObject::connect(&instance, &Platform::SingleInstance::activated, &app, showWindow);
    const int code = runUntilQuit(app, state, instance);
    codes.setSource(nullptr);
    return code;
}
