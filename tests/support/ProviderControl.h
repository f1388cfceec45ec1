#pragma once

#include "KeyringControl.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

// The Secret Service provider that tests/fixtures/provider-session started (KeePassXC or KWallet),
// locked and unlocked from outside, and its own unlock dialog answered on the session's X server
// with xdotool, as a person would.
namespace ProviderControl {

inline QString provider() { return qEnvironmentVariable("KELDRIN_TEST_PROVIDER"); }
inline bool isKeePassXC() { return provider() == QLatin1String("keepassxc"); }
inline QString password() { return qEnvironmentVariable("KELDRIN_TEST_PROVIDER_PASSWORD"); }

inline bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline bool dbusCall(const QStringList& arguments)
{
    return run(QStringLiteral("dbus-send"),
               QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply")} + arguments);
}

// Locks the database or closes the wallet, as an idle timeout or a screen lock would, and waits
// until the Secret Service says so (KeePassXC saves first and locks a moment later).
inline bool lock()
{
    const bool asked = isKeePassXC()
        ? run(QStringLiteral("keepassxc"), {QStringLiteral("--lock")})
        : dbusCall({QStringLiteral("--dest=org.kde.kwalletd5"), QStringLiteral("/modules/kwalletd5"),
                    QStringLiteral("org.kde.KWallet.close"), QStringLiteral("string:kdewallet"),
                    QStringLiteral("boolean:true")});
    return asked && QTest::qWaitFor([] { return KeyringControl::defaultCollectionLocked(); }, 10000);
}

// Unlocks without a dialog: KeePassXC's own D-Bus entry, or KWallet's PAM entry.
inline bool unlock()
{
    if (isKeePassXC())
        return dbusCall({QStringLiteral("--dest=org.keepassxc.KeePassXC.MainWindow"), QStringLiteral("/keepassxc"),
                         QStringLiteral("org.keepassxc.KeePassXC.MainWindow.openDatabase"),
                         QStringLiteral("string:") + qEnvironmentVariable("KELDRIN_TEST_KEEPASSXC_DATABASE"),
                         QStringLiteral("string:") + password()});
    const QString hash = qEnvironmentVariable("KELDRIN_TEST_KWALLET_HASH");
    QStringList bytes;
    for (qsizetype i = 0; i + 1 < hash.size(); i += 2)
        bytes << QStringLiteral("0x") + hash.mid(i, 2);
    return dbusCall({QStringLiteral("--dest=org.kde.kwalletd5"), QStringLiteral("/modules/kwalletd5"),
                     QStringLiteral("org.kde.KWallet.pamOpen"), QStringLiteral("string:kdewallet"),
                     QStringLiteral("array:byte:") + bytes.join(QLatin1Char(',')), QStringLiteral("int32:0")});
}

inline QString dialogTitle()
{
    return isKeePassXC() ? QStringLiteral("Unlock Database - KeePassXC") : QStringLiteral("KDE Wallet Service");
}

// The provider's visible unlock dialog, waited for while events run; empty when none came.
inline QString dialog(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    do {
        QByteArray found;
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), dialogTitle()},
            &found);
        const QList<QByteArray> windows = found.trimmed().split('\n');
        if (!windows.first().isEmpty())
            return QString::fromLatin1(windows.first());
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    return {};
}

// Dismisses the dialog with Escape, and then any message the provider shows about it.
inline bool dismissDialog()
{
    QString window = dialog(20000);
    if (window.isEmpty())
        return false;
    do {
        if (!run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                                             QStringLiteral("key"), QStringLiteral("Escape")}))
            return false;
        window = dialog(1500);
    } while (!window.isEmpty());
    return true;
}

// Types the password into the dialog and confirms it.
inline bool answerDialog()
{
    const QString window = dialog(20000);
    return !window.isEmpty()
        && run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                                           QStringLiteral("type"), password()})
        && run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

}  // namespace ProviderControl
