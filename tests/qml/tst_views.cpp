#include "../support/KeyringControl.h"
#include "../support/QrImages.h"

#include <QmlModules.h>
#include <export/ExportSession.h>
#include <state/AppState.h>

#include <KeldrinCore/AutoBackupSettings.h>
#include <KeldrinCore/Backup.h>
#include <KeldrinCore/BackupPassword.h>
#include <KeldrinCore/Base32.h>
#include <KeldrinCore/OtpImport.h>
#include <KeldrinCore/QRCode.h>
#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/Vault.h>
#include <platform/Clipboard.h>

#include <QAccessible>
#include <QVariantMap>

#include <functional>
#include <QClipboard>
#include <QTextLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <QThreadPool>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(KeldrinPlugin)

using namespace KeldrinCore;

namespace {

Account make(const QString& issuer, const QString& label, const QString& secret, OtpType type = OtpType::totp,
             qint64 counter = 0)
{
    return Account(QUuid::createUuid(), issuer, label, secret, OtpAlgorithm::sha1, 6, 30, type, counter,
                   Date{700000000});
}

}  // namespace

// What the view tests need from outside the views: stored accounts, the answer to the
// authentication prompt, and a look at the clipboard.
class Fixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool answerPrompts MEMBER m_answerPrompts)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    explicit Fixture(AppState* state) : m_state(state)
    {
        connect(state->authPrompt(), &Platform::AuthPrompt::asked, this, [this] {
            if (m_answerPrompts)
                m_state->authPrompt()->submit(qEnvironmentVariable("KELDRIN_TEST_PAM_PASSWORD"));
        });
    }

    QString screenshotDir() const
    {
        QDir().mkpath(QStringLiteral(KELDRIN_SCREENSHOT_DIR));
        return QStringLiteral(KELDRIN_SCREENSHOT_DIR);
    }

    // "none"; "list": two time-based accounts, one counter-based, one without an issuer and one
    // whose secret does not decode; "long": twelve accounts, more than the window shows;
    // "steam": a Steam account above a time-based one.
    Q_INVOKABLE bool store(const QString& set)
    {
        if (!KeyringControl::unlockDefaultCollection(qgetenv("KELDRIN_TEST_KEYRING_PASSWORD")))
            return false;
        // A write of the previous test may still be on its way to the keyring.
        QThreadPool::globalInstance()->waitForDone();
        Vault::deleteAll();
        OrderStore::save({});
        QSettings(QSettings::NativeFormat, QSettings::UserScope, OrderStore::suiteName()).remove(QStringLiteral("lastBackup"));
        // Automatic backups off and forgotten, so no other view meets an earlier test's.
        BackupPassword::remove();
        m_state->autoBackup()->setSettings({});
        QSettings(QSettings::NativeFormat, QSettings::UserScope, OrderStore::suiteName()).remove(QStringLiteral("autoBackup"));
        if (set == QLatin1String("list")) {
            Vault::save({make(QStringLiteral("GitHub"), QStringLiteral("alice@example.com"),
                              Base32::encode(QByteArrayLiteral("12345678901234567890"))),
                         make(QStringLiteral("Acme"), QStringLiteral("bob"),
                              Base32::encode(QByteArrayLiteral("acme-secret-bytes")), OtpType::hotp, 7),
                         make(QString(), QStringLiteral("carol@mail.test"),
                              Base32::encode(QByteArrayLiteral("carol-secret-key"))),
                         make(QStringLiteral("Broken"), QStringLiteral("dave"), QStringLiteral("A1B8"))},
                        nullptr);
        } else if (set == QLatin1String("export")) {
            // More than one transfer code's worth, with names to keep and accounts a phone cannot take.
            QList<Account> accounts;
            for (int i = 1; i <= 14; ++i) {
                accounts << make(QStringLiteral("服务 %1").arg(i), QStringLiteral("用户%1@例子.中国").arg(i),
                                 Base32::encode(QByteArrayLiteral("export-secret-") + QByteArray::number(i)));
            }
            accounts << make(QStringLiteral("A&B/C"), QStringLiteral("x:y%z"), Base32::encode(QByteArrayLiteral("odd-names")));
            Account slow = make(QStringLiteral("Slow"), QStringLiteral("minute"), Base32::encode(QByteArrayLiteral("slow-one")));
            slow.period = 60;
            accounts << slow;
            Vault::save(accounts, nullptr);
        } else if (set == QLatin1String("steam")) {
            Account steam = make(QStringLiteral("Steam"), QStringLiteral("gamer"),
                                 Base32::encode(QByteArrayLiteral("12345678901234567890")), OtpType::steam);
            steam.digits = 5;
            Vault::save({steam, make(QStringLiteral("GitHub"), QStringLiteral("alice@example.com"),
                                     Base32::encode(QByteArrayLiteral("github-secret-key")))},
                        nullptr);
        } else if (set == QLatin1String("long")) {
            QList<Account> accounts;
            for (int i = 1; i <= 12; ++i) {
                accounts << make(QStringLiteral("Service %1").arg(i), QStringLiteral("user%1").arg(i),
                                 Base32::encode(QByteArrayLiteral("long-list-secret-") + QByteArray::number(i)));
            }
            Vault::save(accounts, nullptr);
        }
        return true;
    }

    Q_INVOKABLE QString pamPassword() const { return qEnvironmentVariable("KELDRIN_TEST_PAM_PASSWORD"); }
    Q_INVOKABLE QString clipboardText() const { return QGuiApplication::clipboard()->text(); }
    Q_INVOKABLE void clearClipboard() const { QGuiApplication::clipboard()->clear(); }
    // The last line of `text` wrapped as a Text item of that font and width wraps it.
    Q_INVOKABLE QString lastLine(const QString& text, const QFont& font, qreal width) const
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine last;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            last = line;
        }
        layout.endLayout();
        return last.isValid() ? text.mid(last.textStart(), last.textLength()) : QString();
    }

    // What a screen reader finds on an item, and its "press" action.
    Q_INVOKABLE QString accessibleName(QObject* item) const
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    Q_INVOKABLE int accessibleRole(QObject* item) const
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        return iface ? int(iface->role()) : -1;
    }
    Q_INVOKABLE bool accessiblePress(QObject* item) const
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        if (!iface || !iface->actionInterface()
            || !iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            return false;
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    Q_INVOKABLE void setClipboardText(const QString& text) const { QGuiApplication::clipboard()->setText(text); }

    // The window's accessibility tree as a screen reader walks it: each node's role, name,
    // description and states, depth first.
    Q_INVOKABLE QVariantList accessibleTree(QObject* window) const
    {
        QVariantList nodes;
        std::function<void(QAccessibleInterface*, bool)> walk = [&](QAccessibleInterface* iface, bool showing) {
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface* child = iface->child(i);
                if (!child)
                    continue;
                const QAccessible::State state = child->state();
                const bool shown = showing && !state.invisible;
                nodes << QVariantMap{{QStringLiteral("role"), int(child->role())},
                                     {QStringLiteral("name"), child->text(QAccessible::Name)},
                                     {QStringLiteral("description"), child->text(QAccessible::Description)},
                                     {QStringLiteral("showing"), shown},
                                     {QStringLiteral("enabled"), !state.disabled},
                                     {QStringLiteral("focusable"), bool(state.focusable)},
                                     {QStringLiteral("focused"), bool(state.focused)},
                                     {QStringLiteral("passwordEdit"), bool(state.passwordEdit)},
                                     {QStringLiteral("checkable"), bool(state.checkable)},
                                     {QStringLiteral("checked"), bool(state.checked)},
                                     {QStringLiteral("expandable"), bool(state.expandable)},
                                     {QStringLiteral("expanded"), bool(state.expanded)},
                                     {QStringLiteral("selected"), bool(state.selected)},
                                     {QStringLiteral("item"), QVariant::fromValue(child->object())}};
                walk(child, shown);
            }
        };
        if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window))
            walk(root, true);
        return nodes;
    }
    // Every way a screen reader reads a field's text, caret and selection included: the calls
    // whose answer holds anything but bullets, or a character of `typed`. Only the calls are
    // named, never what they read.
    Q_INVOKABLE QStringList textReadsBeyondBullets(QObject* item, const QString& typed) const
    {
        QStringList leaks;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        if (!iface)
            return {QStringLiteral("no interface")};
        const auto bare = [&](const QString& text, bool bulletsOnly) {
            for (const QChar c : text) {
                // A name may hold a space; nothing else typed.
                if ((typed.contains(c) && !(c.isSpace() && !bulletsOnly)) || (bulletsOnly && c != QChar(0x25CF)))
                    return false;
            }
            return true;
        };
        const auto check = [&](const QString& call, const QString& text, bool bulletsOnly = true) {
            if (!bare(text, bulletsOnly))
                leaks << call;
        };
        check(QStringLiteral("name"), iface->text(QAccessible::Name), false);
        check(QStringLiteral("description"), iface->text(QAccessible::Description), false);
        check(QStringLiteral("value"), iface->text(QAccessible::Value));
        if (iface->valueInterface())
            check(QStringLiteral("value interface"), iface->valueInterface()->currentValue().toString());
        if (iface->editableTextInterface())
            leaks << QStringLiteral("editable text interface");
        QAccessibleTextInterface* text = iface->textInterface();
        if (!text)
            return leaks;
        if (text->characterCount() != typed.size())
            leaks << QStringLiteral("characterCount");
        check(QStringLiteral("text"), text->text(0, text->characterCount()));
        check(QStringLiteral("text to the end"), text->text(0, -1));
        const QList<std::pair<QAccessible::TextBoundaryType, QString>> kinds{
            {QAccessible::CharBoundary, QStringLiteral("char")}, {QAccessible::WordBoundary, QStringLiteral("word")},
            {QAccessible::SentenceBoundary, QStringLiteral("sentence")},
            {QAccessible::ParagraphBoundary, QStringLiteral("paragraph")},
            {QAccessible::LineBoundary, QStringLiteral("line")}, {QAccessible::NoBoundary, QStringLiteral("all")}};
        const int caret = text->cursorPosition();
        for (int offset = 0; offset <= typed.size(); ++offset) {
            int start = 0;
            int end = 0;
            // As after Home, Right or End: the caret moves, then the unit at it is read.
            text->setCursorPosition(offset);
            if (text->cursorPosition() != offset)
                leaks << QStringLiteral("setCursorPosition(%1)").arg(offset);
            for (const auto& [kind, word] : kinds) {
                check(QStringLiteral("textAtOffset(%1, %2)").arg(offset).arg(word), text->textAtOffset(offset, kind, &start, &end));
                check(QStringLiteral("textBeforeOffset(%1, %2)").arg(offset).arg(word), text->textBeforeOffset(offset, kind, &start, &end));
                check(QStringLiteral("textAfterOffset(%1, %2)").arg(offset).arg(word), text->textAfterOffset(offset, kind, &start, &end));
            }
            check(QStringLiteral("attributes(%1)").arg(offset), text->attributes(offset, &start, &end), false);
        }
        // As after Shift+End: the selection, read by its offsets.
        text->setSelection(0, 1, int(typed.size()));
        int from = 0;
        int to = 0;
        text->selection(0, &from, &to);
        if (text->selectionCount() != 1 || from != 1 || to != typed.size())
            leaks << QStringLiteral("selection");
        check(QStringLiteral("selected text"), text->text(from, to));
        text->removeSelection(0);
        text->setCursorPosition(caret);
        return leaks;
    }
    // The unit of text a screen reader reads at an offset of a field that is not masked, as
    // "text start end"; kind is 0 character, 1 word, 2 sentence, 4 line.
    Q_INVOKABLE QString accessibleTextAt(QObject* item, int offset, int kind) const
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        if (!iface || !iface->textInterface() || iface->state().passwordEdit)
            return {};
        int start = -1;
        int end = -1;
        const QString text = iface->textInterface()->textAtOffset(offset, QAccessible::TextBoundaryType(kind), &start, &end);
        return QStringLiteral("%1 %2 %3").arg(text).arg(start).arg(end);
    }
    // A description read as a screen reader asks for it (a row's seconds left).
    Q_INVOKABLE QString accessibleDescription(QObject* item) const
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(QAccessible::Description) : QString();
    }
    // The role of the node a screen reader finds above the item's, and where the item is among its children.
    Q_INVOKABLE int accessibleParentRole(QObject* item) const
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        QAccessibleInterface* parent = iface ? iface->parent() : nullptr;
        return parent && parent->indexOfChild(iface) >= 0 ? int(parent->role()) : -1;
    }
    // PAM's module loses its password file, so authentication cannot even ask; and back.
    Q_INVOKABLE void breakAuthentication(bool broken)
    {
        static const QByteArray working = qgetenv("PAM_MATRIX_PASSWD");
        qputenv("PAM_MATRIX_PASSWD", broken ? m_files.filePath(QStringLiteral("missing")).toLocal8Bit() : working);
    }


    // PNG files, one QR code of each text, as file URLs.
    Q_INVOKABLE QStringList qrFiles(const QStringList& texts)
    {
        QStringList urls;
        for (const QString& text : texts) {
            const QString path = m_files.filePath(QStringLiteral("code%1.png").arg(++m_fileCount));
            if (!QrImages::barcode(text).save(path))
                return {};
            urls << QUrl::fromLocalFile(path).toString();
        }
        return urls;
    }

    // A backup written by the fixtures' independent encoder, as a file URL.
    Q_INVOKABLE QUrl backupFixture(const QString& name) const
    {
        return QUrl::fromLocalFile(QStringLiteral(KELDRIN_FIXTURES "/backup/") + name);
    }
    // A text file of ours, as a file URL.
    Q_INVOKABLE QUrl textFile(const QString& name, const QString& text)
    {
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            return {};
        return QUrl::fromLocalFile(file.fileName());
    }
    // The transfer code in a screenshot, read back with zxing-cpp: "index/size: label, label…",
    // or "" when no code is found.
    Q_INVOKABLE QString readTransferCode(const QString& path) const
    {
        const auto text = QRCode::decode(QImage(path));
        return text ? describeTransfer(*text) : QString();
    }
    // The same read by zbar, a decoder of its own; "unavailable" where it is not installed.
    Q_INVOKABLE QString readTransferCodeWithZbar(const QString& path) const
    {
        const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (zbar.isEmpty())
            return QStringLiteral("unavailable");
        QProcess process;
        process.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                             QStringLiteral("-Sqrcode.enable"), path});
        if (!process.waitForFinished(20000) || process.exitCode() != 0)
            return {};
        return describeTransfer(QString::fromUtf8(process.readAllStandardOutput()).trimmed());
    }
    static QString describeTransfer(const QString& text)
    {
        try {
            const MigrationResult result = OtpImport::parse(text);
            QStringList labels;
            for (const Account& account : result.accounts)
                labels << account.label;
            const QString position = result.batch ? QStringLiteral("%1/%2").arg(result.batch->displayIndex()).arg(result.batch->size)
                                                  : QStringLiteral("1/1");
            return position + QStringLiteral(": ") + labels.join(QStringLiteral(", "));
        } catch (const ImportError&) {
            return QStringLiteral("not a transfer code");
        }
    }
    // A folder of ours (made with its parents), as a file URL's text.
    Q_INVOKABLE QString makeFolder(const QString& name)
    {
        return QDir(m_files.path()).mkpath(name) ? QUrl::fromLocalFile(m_files.filePath(name)).toString() : QString();
    }
    // A file as the export sheet names it, from its URL's text.
    Q_INVOKABLE QString shownPath(const QString& url) const { return ExportSession::shownPath(QUrl(url).toLocalFile()); }
    // A file an export wrote: its mode, and what reading it back gives.
    Q_INVOKABLE QString scratchUrl(const QString& name) const { return QUrl::fromLocalFile(m_files.filePath(name)).toString(); }
    Q_INVOKABLE int fileMode(const QString& url) const
    {
        const QFileInfo info(QUrl(url).toLocalFile());
        return info.exists() ? int(info.permissions() & 0x0777) : -1;  // owner, group and others, one hex digit each
    }
    Q_INVOKABLE int accountsInFile(const QString& url, const QString& password) const
    {
        QFile file(QUrl(url).toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        try {
            return int(Backup::read(file.readAll(), password).accounts.size());
        } catch (const ImportError&) {
            return -2;
        }
    }

    // A desktop portal on the private bus whose chooser answers with `uris`.
    // Automatic backups on, into `folder` (a URL's text), as the sheet stores them.
    Q_INVOKABLE void enableAutoBackup(const QString& folder, const QString& password)
    {
        BackupPassword::store(password);
        m_state->autoBackup()->setSettings({true, QUrl(folder).toLocalFile(), AutoBackupSettings::defaultKeep});
    }
    // The automatic backups in `folder` (a URL's text), by name.
    Q_INVOKABLE QStringList autoBackupFiles(const QString& folder) const
    {
        return QDir(QUrl(folder).toLocalFile()).entryList({QStringLiteral("keldrin-backup-2*.json")}, QDir::Files, QDir::Name);
    }
    // As on a new machine: no vault, no order; the settings stay.
    Q_INVOKABLE bool deleteVault() const
    {
        QThreadPool::globalInstance()->waitForDone();
        Vault::deleteAll();
        OrderStore::save({});
        return true;
    }
    Q_INVOKABLE bool renameFolder(const QString& from, const QString& to) const
    {
        return QDir().rename(QUrl(from).toLocalFile(), QUrl(to).toLocalFile());
    }
    Q_INVOKABLE bool startPortal(const QStringList& uris)
    {
        m_portal.start(QStringLiteral(STAND_IN_PORTAL), uris);
        return m_portal.waitForReadyRead(5000) && m_portal.readLine().trimmed() == "ready";
    }
    // What the chooser was asked, one line per request.
    Q_INVOKABLE QString portalRequest()
    {
        if (!m_portal.canReadLine())
            m_portal.waitForReadyRead(5000);
        return QString::fromUtf8(m_portal.readLine().trimmed());
    }
    Q_INVOKABLE void stopPortal()
    {
        m_portal.terminate();
        m_portal.waitForFinished(5000);
    }

private:
    AppState* m_state;
    bool m_answerPrompts = true;
    QTemporaryDir m_files;
    int m_fileCount = 0;
    QProcess m_portal;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        QmlModules::addTo(*engine);
        // As when a screen reader is running: controls set up their accessibility only then.
        QAccessible::setActive(true);
        m_state = std::make_unique<AppState>(Platform::Clipboard::system());
        AppState::setInstance(m_state.get());
        m_fixture = std::make_unique<Fixture>(m_state.get());
        engine->rootContext()->setContextProperty(QStringLiteral("Fixture"), m_fixture.get());
    }

private:
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Fixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_views, Setup)

#include "tst_views.moc"
