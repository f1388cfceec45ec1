/*
 * Fills the test keyring with known accounts, then loads the QML window on top of them and waits
 * until it is usable. The caller owns `state` and `engine`, and both must outlive the returned
 * pointer, since the window belongs to the engine. Each wait runs the event loop, which lets the
 * password prompt be answered meanwhile.
 */
#pragma once

#include "KeyringControl.h"

#include <QmlModules.h>
#include <state/AppState.h>
#include <state/AuthPrompt.h>

#include <KeldrinCore/Base32.h>
#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/Vault.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The real window as a user keeps it open: twenty TOTP accounts in the test session's keyring,
// the device password answered, the lock screen faded. Nothing on failure.
inline QQuickWindow* openUnlockedWindow(AppState& state, QQmlApplicationEngine& engine)
{
    using namespace KeldrinCore;
    if (!KeyringControl::unlockDefaultCollection(qgetenv("KELDRIN_TEST_KEYRING_PASSWORD")))
        return nullptr;
    Vault::deleteAll();
    OrderStore::save({});
    QList<Account> accounts;
    // The key is the index's digits repeated and cut to 20 bytes: 7 gives twenty sevens, 12 gives
    // 1212… Indexes 1 and 11 both give twenty ones, so keys are not unique.
    for (int i = 0; i < 20; ++i)
        accounts << Account(QUuid::createUuid(), QStringLiteral("Service %1").arg(i + 1),
                            QStringLiteral("user%1@example.com").arg(i + 1),
                            Base32::encode(QByteArray::number(i).repeated(20).left(20)), OtpAlgorithm::sha1, 6, 30,
                            OtpType::totp, 0, Date{700000000});
    Vault::save(accounts, nullptr);

    Platform::AuthPrompt* prompt = state.authPrompt();
    // Connected before the QML loads, so that a prompt raised during loading already finds its
    // answer.
    QObject::connect(prompt, &Platform::AuthPrompt::asked, prompt,
                     [prompt] { prompt->submit(qEnvironmentVariable("KELDRIN_TEST_PAM_PASSWORD")); });
    AppState::setInstance(&state);
    QmlModules::addTo(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Keldrin/Main.qml")));
    if (engine.rootObjects().size() != 1)
        return nullptr;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window || !QTest::qWaitForWindowExposed(window))
        return nullptr;
    if (!QTest::qWaitFor([&state] { return !state.locked(); }, 15000))
        return nullptr;
    // The state unlocks before the layer has gone, hence a second wait on the item itself.
    auto* lockLayer = window->findChild<QQuickItem*>(QStringLiteral("lockLayer"));
    if (!lockLayer || !QTest::qWaitFor([lockLayer] { return !lockLayer->property("active").toBool(); }, 5000))
        return nullptr;
    return window;
}
