#pragma once

#include "KeyringControl.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <sys/stat.h>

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

// When KeePassXC last wrote its database file, in nanoseconds; 0 for KWallet.
inline qint64 databaseWritten()
{
    struct stat info {};
    if (!isKeePassXC() || ::stat(qPrintable(qEnvironmentVariable("KELDRIN_TEST_KEEPASSXC_DATABASE")), &info) != 0)
        return 0;
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// Whether KeePassXC is writing its database: it saves into a temporary file beside it
// ("keldrin.kdbx.XXXXXX") and renames that over the database at the end.
inline bool databaseSaving()
{
    const QFileInfo database(qEnvironmentVariable("KELDRIN_TEST_KEEPASSXC_DATABASE"));
    return !database.dir().entryList({database.fileName() + QStringLiteral(".*")}, QDir::Files).isEmpty();
}

// Waits until KeePassXC has neither written nor been writing its database for `quietMs`: a change
// starts its autosave a moment later, and a write or a lock meeting that save is what tests must
// not race.
inline bool databaseSettled(int quietMs = 800, int timeoutMs = 30000)
{
    if (!isKeePassXC())
        return true;
    QElapsedTimer total;
    total.start();
    qint64 seen = databaseWritten();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs) {
        if (total.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
        const qint64 now = databaseWritten();
        if (now != seen || databaseSaving()) {
            seen = now;
            quiet.restart();
        }
    }
    return true;
}

// Locks the database or closes the wallet, as an idle timeout or a screen lock would, and waits
// until the Secret Service says so (KeePassXC saves first and locks a moment later).
inline bool lock()
{
    if (!databaseSettled())
        return false;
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
        // A dialog that closed before the key reached it is dismissed all the same.
        if (!run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window,
                                             QStringLiteral("key"), QStringLiteral("Escape")})
            && !dialog(0).isEmpty())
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
