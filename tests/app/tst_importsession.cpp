/*
 * Drives ImportSession and its BackupImport through links, export codes, manual entries, images
 * and backup files, and checks the accounts, texts, stages and signals that come out. Small
 * helpers build the inputs, and Sheet ties a fresh session to an app state and records the
 * session's signals. Links and manual entries show their result as soon as the call returns.
 * Images and backups are worked on in the background, so their tests wait for decodingFinished or
 * for the stage to move on. The fixture is unlocked before accounts are imported, and stored
 * accounts and their order are emptied before every test.
 */
#include "../support/AppFixture.h"
#include "../support/ImageFiles.h"
#include "../support/ProtoWriter.h"
#include "../support/QrImages.h"

#include <import/ImportSession.h>

#include <KeldrinCore/Backup.h>
#include <KeldrinCore/OrderStore.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace KeldrinCore;
using namespace ProtoWriter;

namespace {

// Every link carries the same secret and issuer, so two of them differ in the label alone. Tests
// rely on that: the same label twice is a duplicate, another label is a new account.
QString keyLink(const QString& label)
{
    return QStringLiteral("otpauth://totp/Acme:%1?secret=JBFHX9CSUMMI2IFV&issuer=Acme").arg(label);
}

// One account as a length-delimited field 1. Such fields can be strung together, so entry("a") +
// entry("b") is one message with two accounts. The secret is derived from the name, so accounts
// with different names have different keys as well.
QByteArray entry(const QByteArray& name) { return bytesField(1, Entry{.secret = "key-" + name, .name = name}.encode()); }

// Code `index` (zero-based) of a `size`-code export with the given id, one account per code.
QString exportCode(quint64 size, quint64 index, quint64 id = 77)
{
    // The index is zero-based here but shown from one: exportCode(3, 1) is announced as 2/3 and
    // brings the account "code1".
    return migrationLink(entry("code" + QByteArray::number(index)) + batch(size, index, id));
}

// Keeps the order of the list, so comparing the result checks the order of the accounts and not
// just which ones are there.
QStringList labels(const QList<Account>& accounts)
{
    QStringList out;
    for (const Account& account : accounts)
        out << account.label;
    return out;
}

// A session with everything it needs for one presentation. The order of the members matters: the
// spies take the session's address, so they come after it, and destruction runs backwards, so the
// session is gone before the state it points to. open() returns a bool for the caller to wrap in
// QVERIFY, since a failing QVERIFY only leaves the function it is written in.
struct Sheet {
    Fixture fixture;
    ImportSession session;
    QSignalSpy alerts{&session, &ImportSession::alert};
    QSignalSpy closes{&session, &ImportSession::closeRequested};

    Sheet() { session.setState(&fixture.state); }
    bool open() { return fixture.unlock(); }
};

// Returns the full path. The local QFile is closed on return, so the bytes are written out before
// the caller hands the path on. The directory is deleted with the QTemporaryDir, which therefore
// has to live until the reading is over.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

QByteArray qrPng(const QString& text) { return ImageFiles::encoded(QrImages::barcode(text), "PNG"); }

// Backups written by an independent encoder (tests/fixtures/backup).
QUrl backupFixture(const QString& name)
{
    // KELDRIN_FIXTURES has to be a string literal set by the build, because it is joined to
    // "/backup/" at compile time.
    return QUrl::fromLocalFile(QStringLiteral(KELDRIN_FIXTURES "/backup/") + name);
}
const QString backupPassword = QStringLiteral("kd-test-passwort-1");

// Until the tab's background step has handed its result back.
bool settle(const BackupImport& backup, int timeout = 20000)
{
    // Runs the event loop while it polls, which lets the result of the background step arrive. It
    // is true at once if no step is under way, so it says nothing about success: call it after
    // open() or unlock(), which set the stage before they return, and then check which stage was
    // reached.
    return QTest::qWaitFor([&backup] {
        return backup.stage() != BackupImport::Reading && backup.stage() != BackupImport::Decrypting;
    }, timeout);
}

}  // namespace

class TestImportSession : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function, and for data-driven ones before each row.
    void init()
    {
        // A write of the previous test may still be on its way to the keyring.
        QThreadPool::globalInstance()->waitForDone();
        // The keyring and the order outlive a test, so both are emptied here. The exact account
        // lists and counts compared below hold only when starting from none.
        Vault::deleteAll();
        OrderStore::save({});
    }

    void singleLinkAddsAndCloses()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        QElapsedTimer clock;
        clock.start();
        // Line breaks around the link, as copied text often has them, must not get in the way.
        sheet.session.importLink(QStringLiteral("\n\n") + keyLink(QStringLiteral("alice")) + QStringLiteral("\n"));
        QCOMPARE(sheet.session.statusText(), QStringLiteral("已添加 1 个账号"));
        QVERIFY(sheet.session.errorText().isEmpty());
        // The result is there at once but the close request is not. The timer was started before
        // the import, so the 700 ms below are a lower bound on import and delay together.
        QCOMPARE(sheet.closes.size(), 0);
        QVERIFY(sheet.closes.wait(3000));
        QVERIFY(clock.elapsed() >= 700);
        QCOMPARE(labels(sheet.fixture.state.accounts()), QStringList{"alice"});

        // The same link again, in a new presentation: already there, the sheet stays.
        ImportSession again;
        again.setState(&sheet.fixture.state);
        QSignalSpy closes(&again, &ImportSession::closeRequested);
        again.ingest(keyLink(QStringLiteral("alice")));
        QCOMPARE(again.errorText(), ImportSession::alreadyPresentText);
        // wait() gives false when its time runs out, so this spends the full 1200 ms to show that
        // a duplicate does not close the sheet.
        QVERIFY(!closes.wait(1200));
        QVERIFY(sheet.fixture.settle());
    }

    void exportWithoutBatchAddsAll()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        // Three accounts in one code and no batch fields: the import is complete with this code
        // and waits for no others.
        sheet.session.ingest(migrationLink(entry("a") + entry("b") + entry("c")));
        QCOMPARE(sheet.session.statusText(), QStringLiteral("已添加 3 个账号"));
        QVERIFY(sheet.closes.wait(3000));
    }

    void batchCollectedInAnyOrder()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        ImportSession& s = sheet.session;

        // Starts with the middle code, index 1, which the text counts as the second of three.
        s.ingest(exportCode(3, 1));
        QCOMPARE(s.statusText(), QStringLiteral("已识别第 2/3 张，请继续导入剩余二维码"));
        QCOMPARE(sheet.alerts.size(), 1);
        s.ingest(exportCode(3, 1));  // read twice: still one entry
        QCOMPARE(s.collected(), 1);
        // A repeated code alerts again, although it adds nothing to the collection.
        QCOMPARE(sheet.alerts.size(), 2);

        s.ingest(QStringLiteral("https://example.com"));  // a wrong code keeps the collection
        QCOMPARE(s.errorText(), QStringLiteral("无法识别的格式"));
        QVERIFY(s.bannerVisible());
        // The next good code clears the error left by the wrong one, and the count goes on from
        // what was collected before it.
        s.ingest(exportCode(3, 0));
        QVERIFY(s.errorText().isEmpty());
        QCOMPARE(s.statusText(), QStringLiteral("已识别第 1/3 张，请继续导入剩余二维码"));
        // With two of three codes read, no account has been added yet: the export comes in as a
        // whole or not at all.
        QVERIFY(sheet.fixture.state.accounts().isEmpty());

        s.ingest(exportCode(3, 2));
        QCOMPARE(s.statusText(), QStringLiteral("导入完成，新增 3 个账号"));
        // The codes were read in the order 1, 0, 2, but the accounts follow the index of their
        // code.
        QCOMPARE(labels(sheet.fixture.state.accounts()), (QStringList{"code0", "code1", "code2"}));
        // Back to zero, so the finished export leaves no collection behind in the session.
        QCOMPARE(s.batchSize(), 0);
        QVERIFY(sheet.closes.wait(3000));
        QVERIFY(sheet.fixture.settle());
    }

    void anotherExportRestartsTheCollection()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        sheet.session.ingest(exportCode(3, 0, 1));
        sheet.session.ingest(exportCode(3, 1, 1));
        // Another id means another export: the two codes held for id 1 are dropped and this one
        // starts a collection of its own, hence 1 and not 3. Both exports use the same account
        // names, so it is the count and the "2/2" that show the restart.
        sheet.session.ingest(exportCode(2, 1, 2));
        QCOMPARE(sheet.session.collected(), 1);
        QCOMPARE(sheet.session.statusText(), QStringLiteral("已识别第 2/2 张，请继续导入剩余二维码"));
        sheet.session.ingest(exportCode(2, 0, 2));
        QCOMPARE(labels(sheet.fixture.state.accounts()), (QStringList{"code0", "code1"}));
    }

    void exportWithoutIdCollectsAllCodes()
    {
        // An encoder that leaves the id out (it is 0) still spreads one export over its codes.
        const auto code = [](quint64 index) {
            // Field 3 is the number of codes and field 4 the index, as in exportCode(). The id is
            // left out altogether, not written as 0.
            return migrationLink(entry("code" + QByteArray::number(index)) + varintField(2, 1) + varintField(3, 3)
                                 + varintField(4, index));
        };
        Sheet sheet;
        QVERIFY(sheet.open());
        sheet.session.ingest(code(0));
        QCOMPARE(sheet.session.statusText(), QStringLiteral("已识别第 1/3 张，请继续导入剩余二维码"));
        sheet.session.ingest(code(2));
        QCOMPARE(sheet.session.collected(), 2);
        QVERIFY(sheet.fixture.state.accounts().isEmpty());
        // This code goes through batch() with an explicit id of 0 and must join the two that have
        // no id, since in protobuf an absent number reads as 0.
        sheet.session.ingest(exportCode(3, 1, 0));
        QCOMPARE(sheet.session.statusText(), QStringLiteral("导入完成，新增 3 个账号"));
        QCOMPARE(labels(sheet.fixture.state.accounts()), (QStringList{"code0", "code1", "code2"}));
        QVERIFY(sheet.fixture.settle());
    }

    void exportWithoutAccountsSaysSo()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        // A message that decodes but has no field 1, so it gets its own text and not the one for
        // an unknown format.
        sheet.session.ingest(migrationLink(varintField(2, 1)));
        QCOMPARE(sheet.session.errorText(), QStringLiteral("二维码中没有账号"));
        QCOMPARE(sheet.closes.size(), 0);
    }

    void exportAlreadyPresentStillCompletes()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        sheet.session.ingest(exportCode(2, 0));
        sheet.session.ingest(exportCode(2, 1));
        ImportSession again;
        again.setState(&sheet.fixture.state);
        QSignalSpy closes(&again, &ImportSession::closeRequested);
        // A new session knows nothing of the codes read before and collects both again, here in
        // reverse. Finishing with nothing new counts as success and closes the sheet, unlike a
        // single link that is already present, which is an error and keeps it open.
        again.ingest(exportCode(2, 1));
        again.ingest(exportCode(2, 0));
        QCOMPARE(again.statusText(), QStringLiteral("导入完成，新增 0 个账号"));
        QVERIFY(closes.wait(3000));
    }

    void manualEntry()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        ImportSession& s = sheet.session;
        // The account name is empty, so the issuer has to serve as the label. The key is typed in
        // lower case with spaces and must be stored as the plain upper-case form. 8 digits and 60
        // seconds differ from the 6 and 30 used elsewhere, so a value that was not passed on would
        // show.
        s.addManual(QStringLiteral("Acme"), QString(), QStringLiteral("jbsw y3dp ehpk 3pxp"), 8, 60);
        QCOMPARE(s.statusText(), QStringLiteral("已添加 1 个账号"));
        const Account added = sheet.fixture.state.accounts().first();
        QCOMPARE(added.label, QStringLiteral("Acme"));
        QCOMPARE(added.secret, QStringLiteral("JBFHX9CSUMMI2IFV"));
        QCOMPARE(added.digits, 8);
        QCOMPARE(added.period, 60);

        // The same key, now in its stored form, is recognised as the entry above: duplicates are
        // found after the spelling has been evened out.
        s.addManual(QStringLiteral("Acme"), QString(), QStringLiteral("JBFHX9CSUMMI2IFV"), 8, 60);
        QCOMPARE(s.errorText(), ImportSession::alreadyPresentText);
        // The digit 1 is not in the Base32 alphabet, which has A to Z and 2 to 7. The issuer and
        // the rest are valid, so the key alone is at fault, and the list stays at one account.
        s.addManual(QStringLiteral("Acme"), QStringLiteral("bob"), QStringLiteral("JBSW1"), 6, 30);
        QCOMPARE(s.errorText(), QStringLiteral("secret 不是合法的 Base32"));
        QCOMPARE(sheet.fixture.state.accounts().size(), 1);
    }

    void manualSteamAndCounterEntries()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        ImportSession& s = sheet.session;
        // 8 digits and 60 seconds are passed on purpose: the steam type sets its own 5 and 30 and
        // ignores what the form held.
        s.addManual(QStringLiteral("Steam"), QStringLiteral("gamer"), QStringLiteral("kzxw 6ytb"), 8, 60, QStringLiteral("steam"));
        QCOMPARE(s.statusText(), QStringLiteral("已添加 1 个账号"));
        const Account steam = sheet.fixture.state.accounts().first();
        QCOMPARE(steam.type, OtpType::steam);
        QCOMPARE(steam.digits, 5);
        QCOMPARE(steam.period, 30);
        QCOMPARE(steam.secret, QStringLiteral("KZXW6YTB"));
        // The same key as a counter account under another name gives other codes: it comes in.
        s.addManual(QStringLiteral("Valve"), QStringLiteral("gamer"), QStringLiteral("KZXW6YTB"), 6, 30, QStringLiteral("hotp"));
        QCOMPARE(sheet.fixture.state.accounts().size(), 2);
        QCOMPARE(sheet.fixture.state.accounts().last().type, OtpType::hotp);
        // The form has no field for a counter, so a new counter account begins at 0.
        QCOMPARE(sheet.fixture.state.accounts().last().counter, 0);
    }

    // Columns are the text typed, whether it can be imported as a link, and whether it will do as
    // a manual entry.
    void buttonsEnabled_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("manual");
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("blanks and tabs") << QStringLiteral(" \t ") << false << false;
        // The one row where the two checks part: line breaks count as blank for a link but as
        // content for a manual entry, while blanks and tabs are empty for both.
        QTest::newRow("line breaks") << QStringLiteral("\n \n") << false << true;
        QTest::newRow("text") << QStringLiteral(" x ") << true << true;
    }
    void buttonsEnabled()
    {
        QFETCH(QString, text);
        QFETCH(bool, link);
        QFETCH(bool, manual);
        QCOMPARE(ImportSession::linkImportable(text), link);
        QCOMPARE(ImportSession::manualAddable(text), manual);
    }

    // Files are taken in the order given and the last one decides what the banner says. Blank then
    // good ends without an error; good then blank ends with the "no QR code" text, even though the
    // first file held a readable code.
    void chosenFilesInOrder()
    {
        QTemporaryDir dir;
        const QString blank = writeFile(dir, QStringLiteral("blank.png"), ImageFiles::encoded(QImage(64, 64, QImage::Format_RGB32), "PNG"));
        const QString good = writeFile(dir, QStringLiteral("good.png"), qrPng(keyLink(QStringLiteral("chosen"))));

        Sheet sheet;
        QVERIFY(sheet.open());
        // Made before the import starts, so that the signal cannot be missed.
        QSignalSpy done(&sheet.session, &ImportSession::decodingFinished);
        sheet.session.ingestImageFiles({QUrl::fromLocalFile(blank), QUrl::fromLocalFile(good)});
        QVERIFY(done.wait(5000));
        QVERIFY(sheet.session.errorText().isEmpty());
        QCOMPARE(sheet.session.statusText(), QStringLiteral("已添加 1 个账号"));

        ImportSession last;
        last.setState(&sheet.fixture.state);
        QSignalSpy lastDone(&last, &ImportSession::decodingFinished);
        last.ingestImageFiles({QUrl::fromLocalFile(good), QUrl::fromLocalFile(blank)});
        QVERIFY(lastDone.wait(5000));
        QCOMPARE(last.errorText(), ImportSession::noQrCodeText);
    }

    void droppedScreenshotsCompleteAnExport()
    {
        QTemporaryDir dir;
        QList<QUrl> files;
        // The files are listed as 2, 0, 1, so the accounts can only come out as code0, code1,
        // code2 if they are sorted by index.
        for (quint64 i : {2, 0, 1})
            files << QUrl::fromLocalFile(writeFile(dir, QStringLiteral("shot%1.png").arg(i),
                                                   ImageFiles::encoded(QrImages::screenshot(QrImages::barcode(exportCode(3, i))), "PNG")));
        Sheet sheet;
        QVERIFY(sheet.open());
        QSignalSpy done(&sheet.session, &ImportSession::decodingFinished);
        QVERIFY(sheet.session.handleDrop(files, {}));
        // One signal is enough for the three files: when the first decodingFinished arrives, the
        // export is already complete.
        QVERIFY(done.wait(10000));
        QCOMPARE(sheet.session.statusText(), QStringLiteral("导入完成，新增 3 个账号"));
        QCOMPARE(labels(sheet.fixture.state.accounts()), (QStringList{"code0", "code1", "code2"}));
        QVERIFY(sheet.closes.wait(3000));
    }

    void fileSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // The limit itself is still allowed: 50 * 1024 * 1024 = 52,428,800 bytes are read,
        // 52,428,801 are not. The cast to qint64 is needed because QtTest insists that a value has
        // exactly the type of its column.
        QTest::newRow("50 MiB: read") << qint64(50) * 1024 * 1024 << true;
        QTest::newRow("one byte more: refused unread") << qint64(50) * 1024 * 1024 + 1 << false;
    }
    void fileSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        // A readable code with padding behind it: only the size can make it fail.
        QTemporaryDir dir;
        QFile file(writeFile(dir, QStringLiteral("big.png"), qrPng(keyLink(QStringLiteral("big")))));
        // Grows the finished PNG to the wanted size. The picture at its start stays whole, so the
        // row at the limit still yields its account.
        QVERIFY(file.resize(size));
        Sheet sheet;
        QVERIFY(sheet.open());
        QSignalSpy done(&sheet.session, &ImportSession::decodingFinished);
        QVERIFY(sheet.session.handleDrop({QUrl::fromLocalFile(file.fileName())}, {}));
        QVERIFY(done.wait(20000));
        QCOMPARE(sheet.session.errorText(), read ? QString() : ImportSession::noQrCodeText);
        QCOMPARE(sheet.fixture.state.accounts().size(), read ? 1 : 0);
    }

    void dropsThatHoldNoCode()
    {
        QTemporaryDir dir;
        // Plain notes: no backup (a list of links would be one) and no image.
        const QString text = writeFile(dir, QStringLiteral("notes.txt"), "milk, eggs\nsecret=JBFHX9CSUMMI2IFV\n");
        // Has no state set, which will do as long as nothing in the drop leads to an import.
        ImportSession session;
        QVERIFY(!session.handleDrop({}, {}));  // a text snippet: nothing to read, no banner
        QVERIFY(!session.bannerVisible());
        QSignalSpy done(&session, &ImportSession::decodingFinished);
        // The return value tells whether there was anything to read, not whether a code was found.
        // That comes later, as the error text.
        QVERIFY(session.handleDrop({QUrl::fromLocalFile(text)}, {}));
        QVERIFY(done.wait(5000));
        QCOMPARE(session.errorText(), ImportSession::noQrCodeText);
    }

    void backupUnlockedShownThenImported()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        BackupImport& backup = *sheet.session.backup();
        QSignalSpy rejected(&backup, &BackupImport::passwordRejected);
        backup.open(backupFixture(QStringLiteral("aegis-encrypted.json")));
        // Checked before the event loop runs again, so the stage has to be set by open() itself.
        // settle() depends on the same thing.
        QCOMPARE(backup.stage(), BackupImport::Reading);
        QVERIFY(settle(backup));
        QCOMPARE(backup.stage(), BackupImport::NeedsPassword);
        QCOMPARE(backup.formatName(), QStringLiteral("Aegis"));
        QCOMPARE(backup.fileName(), QStringLiteral("aegis-encrypted.json"));
        QVERIFY(!sheet.session.bannerVisible());

        backup.unlock(QStringLiteral("not the password"));
        QCOMPARE(backup.stage(), BackupImport::Decrypting);
        QVERIFY(settle(backup));
        // A wrong password leads back to the question and not to Idle, so the same file can be
        // tried again without opening it anew.
        QCOMPARE(backup.stage(), BackupImport::NeedsPassword);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(sheet.session.errorText(), QStringLiteral("密码不正确，请重试"));

        backup.unlock(backupPassword);
        QVERIFY(settle(backup));
        QCOMPARE(backup.stage(), BackupImport::Preview);
        QVERIFY(!sheet.session.bannerVisible());
        // Issuer and label are joined by " · "; an entry with just one name stands without the
        // separator.
        QCOMPARE(backup.names(), (QStringList{QStringLiteral("GitHub · alice@example.com"), QStringLiteral("Steam · gamer"),
                                              QStringLiteral("示例公司 · 张三"), QStringLiteral("Bank · bob"),
                                              QStringLiteral("nameonly"), QStringLiteral("Example · carol")}));
        // Entries that cannot be taken over are listed apart. They are not among the six names
        // above and do not count in the import below.
        QCOMPARE(backup.skipped().size(), 6);
        // Nothing is added before the person says so.
        QCOMPARE(sheet.fixture.state.accounts().size(), 0);

        sheet.session.importBackup();
        QCOMPARE(sheet.fixture.state.accounts().size(), 6);
        QCOMPARE(sheet.session.statusText(), QStringLiteral("已导入 6 个账号"));
        QCOMPARE(backup.stage(), BackupImport::Idle);
        QVERIFY(sheet.closes.wait(3000));
    }

    void backupCountsWhatIsThereAlready()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        // The %40 in the label stands for @, so this is the same account as one in links.txt.
        sheet.session.ingest(QStringLiteral("otpauth://totp/GitHub:alice%40example.com?secret=JBFHX9CSUMMI2IFV&issuer=GitHub"));
        QCOMPARE(sheet.fixture.state.accounts().size(), 1);
        BackupImport& backup = *sheet.session.backup();
        backup.open(backupFixture(QStringLiteral("links.txt")));
        QVERIFY(settle(backup));
        QCOMPARE(backup.stage(), BackupImport::Preview);
        sheet.session.importBackup();
        // links.txt holds six accounts and one of them is here already: 1 + 5 new = 6, which the
        // text reports as 5 imported and 1 present.
        QCOMPARE(sheet.fixture.state.accounts().size(), 6);
        QCOMPARE(sheet.session.statusText(), QStringLiteral("已导入 5 个账号，1 个已存在"));
    }

    // One person's backups from two apps: the second brings nothing twice, even where it names an
    // account differently.
    void backupMarksWhatIsThereAlready()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        // Bank's counter key under another name, as another app might call it.
        sheet.session.ingest(QStringLiteral("otpauth://hotp/Bank%20AG:robert?secret=MFRGGZDFMZTWQ2LK&issuer=Bank%20AG"));
        QCOMPARE(sheet.fixture.state.accounts().size(), 1);
        BackupImport& backup = *sheet.session.backup();
        backup.open(backupFixture(QStringLiteral("links.txt")));
        QVERIFY(settle(backup));
        QCOMPARE(backup.stage(), BackupImport::Preview);
        const QStringList names = backup.names();
        const QStringList notes = backup.notes();
        // The two lists run in parallel: the note at a position belongs to the name at that
        // position, which is how the marked account is looked up below.
        QCOMPARE(notes.size(), names.size());
        QCOMPARE(notes.count(BackupImport::presentNote), 1);
        // Issuer and label both differ from the account added above, so the match must rest on the
        // key and not on the names.
        QCOMPARE(names.at(notes.indexOf(BackupImport::presentNote)), QStringLiteral("Bank · bob"));
        QCOMPARE(backup.newCount(), names.size() - 1);
        sheet.session.importBackup();
        // The account that was there first stands in for its twin: 1 + (names - 1) gives the
        // number of names again.
        QCOMPARE(sheet.fixture.state.accounts().size(), names.size());
        QCOMPARE(sheet.session.statusText(),
                 QStringLiteral("已导入 %1 个账号，1 个已存在").arg(names.size() - 1));

        // The same file again: everything is there, nothing to import.
        ImportSession again;
        again.setState(&sheet.fixture.state);
        again.backup()->open(backupFixture(QStringLiteral("links.txt")));
        QVERIFY(settle(*again.backup()));
        QCOMPARE(again.backup()->newCount(), 0);
        QCOMPARE(again.backup()->notes().count(BackupImport::presentNote), names.size());
        // Importing with nothing new is allowed: no account is added, and the text counts all of
        // them as present.
        again.importBackup();
        QCOMPARE(sheet.fixture.state.accounts().size(), names.size());
        QCOMPARE(again.statusText(), QStringLiteral("已导入 0 个账号，%1 个已存在").arg(names.size()));
    }

    // The result stays up to be read, and the sheet closes on the next key at the latest.
    void resultStaysUntilReadOrAKey()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        QSignalSpy closing(&sheet.session, &ImportSession::closingChanged);
        sheet.session.ingest(keyLink(QStringLiteral("first")));
        QVERIFY(sheet.session.closing());
        QCOMPARE(closing.size(), 1);
        // Together these two waits frame the delay: no close request up to 300 ms before
        // closeDelayMs, and one at the latest about 700 ms after it.
        QVERIFY(!sheet.closes.wait(ImportSession::closeDelayMs - 300));
        QVERIFY(sheet.closes.wait(1000));

        Sheet keyed;
        QVERIFY(keyed.open());
        // closeNow() only cuts short a close that is already pending; without a result on show it
        // does nothing.
        keyed.session.closeNow();  // nothing to close yet
        QCOMPARE(keyed.closes.size(), 0);
        keyed.session.ingest(keyLink(QStringLiteral("second")));
        keyed.session.closeNow();
        // No wait is needed here, since closeNow() sends the request before it returns.
        QCOMPARE(keyed.closes.size(), 1);
    }

    // An empty password marks the rows that must fail on opening. Rows with one must first reach
    // the password question and fail after unlock().
    void backupsThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("no backup") << QStringLiteral("not-a-backup.json") << QString() << BackupImport::unsupportedText;
        QTest::newRow("an image") << QStringLiteral("big.png") << QString() << BackupImport::unsupportedText;
        // Binary but no ciphertext: no password is asked.
        QTest::newRow("zeros") << QStringLiteral("zeros.bin") << QString() << BackupImport::unsupportedText;
        QTest::newRow("Latin-1 text") << QStringLiteral("notes-latin1.txt") << QString() << BackupImport::unsupportedText;
        QTest::newRow("truncated JSON") << QStringLiteral("aegis-encrypted-truncated.json") << QString()
                                        << BackupImport::damagedText;
        // The password is right and the contents were altered, which must be reported as damage
        // and not as a wrong password.
        QTest::newRow("tag mismatch") << QStringLiteral("aegis-tampered.json") << backupPassword << BackupImport::damagedText;
        QTest::newRow("truncated binary") << QStringLiteral("authpro-encrypted-truncated.bin") << backupPassword
                                          << BackupImport::damagedText;
        QTest::newRow("over 50 MiB") << QStringLiteral("huge.json") << QString() << BackupImport::tooLargeText;
        QTest::newRow("missing") << QStringLiteral("gone.json") << QString() << BackupImport::unreadableText;
    }
    void backupsThatCannotBeRead()
    {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QUrl url = backupFixture(file);
        // The three names handled here are not fixtures: they are made, or left out, in the
        // temporary directory. They have to match the names in the rows, or the test falls back to
        // looking for a fixture.
        if (file == QStringLiteral("big.png")) {
            url = QUrl::fromLocalFile(writeFile(dir, file, qrPng(keyLink(QStringLiteral("x")))));
        } else if (file == QStringLiteral("huge.json")) {
            // Sparse: the size alone refuses it before anything is read.
            QFile huge(writeFile(dir, file, "{\"header\":{},\"db\":{}}"));
            QVERIFY(huge.resize(Backup::maxFileSize + 1));
            url = QUrl::fromLocalFile(huge.fileName());
        } else if (file == QStringLiteral("gone.json")) {
            // A path in the new directory where nothing was written, so opening it has to fail.
            url = QUrl::fromLocalFile(dir.filePath(file));
        }
        Sheet sheet;
        QVERIFY(sheet.open());
        BackupImport& backup = *sheet.session.backup();
        backup.open(url);
        QVERIFY(settle(backup));
        if (!password.isEmpty()) {
            QCOMPARE(backup.stage(), BackupImport::NeedsPassword);
            backup.unlock(password);
            QVERIFY(settle(backup));
        }
        // After a failure the tab is back at its start, with no names left over and no password
        // asked.
        QCOMPARE(backup.stage(), BackupImport::Idle);
        QCOMPARE(sheet.session.errorText(), message);
        QVERIFY(backup.names().isEmpty());
        QCOMPARE(sheet.fixture.state.accounts().size(), 0);
    }

    // The drop zone's line comes from the core's list of formats.
    void formatsTextNamesEveryFormat()
    {
        // The full text is compared, order included, so a format added to the core's list has to
        // be added here too.
        QCOMPARE(BackupImport::formatsText(),
                 QStringLiteral("支持 Aegis、2FAS、andOTP、FreeOTP+、Bitwarden、Ente Auth、Proton Authenticator、"
                                "Authenticator Pro 的备份和 otpauth 链接列表"));
    }

    void droppedBackupOpensOnItsTab()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        // Starts on another tab, so that the change to the backup tab must come from the drop.
        sheet.session.setTab(ImportTab::image);
        QSignalSpy done(&sheet.session, &ImportSession::decodingFinished);
        QVERIFY(sheet.session.handleDrop({backupFixture(QStringLiteral("twofas-encrypted.2fas"))}, {}));
        QVERIFY(done.wait(10000));
        QCOMPARE(sheet.session.tab(), ImportTab::backup);
        // No settle() here: by the time decodingFinished arrives, the backup has been read and its
        // stage is set.
        QCOMPARE(sheet.session.backup()->stage(), BackupImport::NeedsPassword);
        QCOMPARE(sheet.session.backup()->formatName(), QStringLiteral("2FAS"));
        QVERIFY(!sheet.session.bannerVisible());
    }

    void closingWhileDecryptingDropsTheResult()
    {
        // A bare fixture and a session on the heap instead of a Sheet, because the session has to
        // go in the middle of the test while the state lives on to be checked.
        Fixture fixture;
        QVERIFY(fixture.unlock());
        auto* session = new ImportSession;
        session->setState(&fixture.state);
        BackupImport& backup = *session->backup();
        backup.open(backupFixture(QStringLiteral("authpro-encrypted.bin")));
        QVERIFY(settle(backup));
        backup.unlock(backupPassword);
        // Makes sure the work is still running when the session is deleted; otherwise the test
        // would show nothing.
        QCOMPARE(backup.stage(), BackupImport::Decrypting);
        delete session;
        // First the worker is allowed to finish, then anything it queued is delivered. In this
        // order a late result has had its chance to add accounts before they are counted.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(fixture.state.accounts().size(), 0);
    }

    void droppedAndPastedImageData()
    {
        Sheet sheet;
        QVERIFY(sheet.open());
        QSignalSpy done(&sheet.session, &ImportSession::decodingFinished);
        // No file URLs, only the bytes of an image, as when a picture is dragged out of another
        // program.
        QVERIFY(sheet.session.handleDrop({}, qrPng(keyLink(QStringLiteral("dropped")))));
        QVERIFY(done.wait(5000));
        QCOMPARE(sheet.session.statusText(), QStringLiteral("已添加 1 个账号"));

        // An image from the clipboard is decoded in the background like a dropped one, so the same
        // signal is awaited a second time. The link pasted as text below is imported at once.
        QGuiApplication::clipboard()->setImage(QrImages::barcode(keyLink(QStringLiteral("pasted"))));
        QVERIFY(sheet.session.pasteClipboard());
        QVERIFY(done.wait(5000));
        QGuiApplication::clipboard()->setText(QStringLiteral("  ") + keyLink(QStringLiteral("pasted link")));
        QVERIFY(sheet.session.pasteClipboard());
        QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
        // Text that is no link is turned down with false and leaves the accounts as they are.
        QVERIFY(!sheet.session.pasteClipboard());
        QCOMPARE(labels(sheet.fixture.state.accounts()), (QStringList{"dropped", "pasted", "pasted link"}));
    }
};

// Sets up the application object that the clipboard and the event loop need. The moc file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestImportSession)
#include "tst_importsession.moc"
