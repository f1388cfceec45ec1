/*
 * Installs an AppState as the shared instance, loads Main.qml into an engine and fails on a wrong
 * window or on a QML warning gathered up to the moment the window is exposed.
 */
#include <state/AppState.h>

#include <platform/Clipboard.h>

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(KeldrinPlugin)

// The application's own entry view loads: the window, its title and its size limits.
class TestShell : public QObject {
    Q_OBJECT

private slots:
    void mainWindowLoads()
    {
        AppState state(Platform::Clipboard::system());
        // Set before the load, so that the instance is there when the QML is created. The state is
        // declared ahead of the engine and so is destroyed after it.
        AppState::setInstance(&state);
        QQmlApplicationEngine engine;
        QStringList warnings;
        // Connected before the load, since warnings raised while Main.qml is being created would
        // otherwise be missed.
        connect(&engine, &QQmlEngine::warnings, this, [&warnings](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                warnings << error.toString();
        });
        engine.load(QUrl(QStringLiteral("qrc:/Keldrin/Main.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Keldrin"));
        QCOMPARE(window->size(), QSize(420, 600));
        QVERIFY(window->minimumSize().width() <= 420 && window->maximumSize().width() >= 420);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
