// Builds the Debian package the way a user does (scripts/package), unpacks it into a temporary
// root and checks what it would install: the files, the control fields, the desktop entry, the
// D-Bus service, the desktops' search files, the AppStream metadata, lintian's verdict and the
// unpacked binary itself.
#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Drives the packaging tools as child processes and compares their exit codes, their output and
// the unpacked files with fixed expectations. Setup builds the one package, stores its path and
// unpacks both its file tree and its control files. The tests that follow only read that shared
// state, so they depend on setup but not on each other. Every external command goes through one
// helper that folds a crash, a timeout and a missing program into the same failing status. The
// application ID comes from the build and is handed back to the packaging script, so file names,
// bus names and icon names are all checked against one value.
const QString appId = QStringLiteral(KELDRIN_APP_ID);

struct Run {
    // Stays -1 unless the process ends by itself, so a comparison with 0 rejects a timeout, a
    // crash or a program that can't start as well as a failing exit code.
    int status = -1;
    QString out;  // standard output and error together
};

// Blocks until the program ends or timeoutMs passes; the default is two minutes, and the slow
// callers pass their own limit.
Run run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    // Failure messages show the tool's complaints because of this merge. It also means that
    // anything written to standard error becomes part of the text that callers compare.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // A crashed process counts as finished too, so the exit status has to be checked as well as
    // the wait.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        // kill() only sends the signal; waiting again lets the process end and its last output
        // arrive. That output is returned with status -1 so the caller can still print it.
        process.waitForFinished();
        result.out = QString::fromUtf8(process.readAll());
        return result;
    }
    result.status = process.exitCode();
    result.out = QString::fromUtf8(process.readAll());
    return result;
}

// A file that can't be opened reads as an empty string, which then fails the caller's comparison
// with the expected text.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class TestPackage : public QObject {
    Q_OBJECT

    QString m_deb;
    // Holds the package's file tree, while m_control holds its control files. Both directories are
    // removed with the test object, so they last through all the tests.
    QTemporaryDir m_root;
    QTemporaryDir m_control;

    // Takes a path without a leading slash, such as usr/bin/keldrin: QTemporaryDir::filePath
    // refuses absolute paths.
    QString installed(const QString& path) const { return m_root.filePath(path); }
    // Asked for a single field, dpkg-deb prints the value without its name, and trimming drops the
    // newline. The exit status is not looked at here: a failed call shows up as a value that
    // doesn't match. Needs m_deb, so it works only after initTestCase.
    QString field(const QString& name) const
    {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, name}).out.trimmed();
    }

private slots:
    // QtTest calls this before the other slots and skips them all if it fails, so they can rely on
    // m_deb and both directories being filled.
    void initTestCase()
    {
        // The same ID is passed to the build that the tests look for later; the limit is 20
        // minutes because this compiles the program.
        const Run build = run(QStringLiteral(KELDRIN_SOURCE_DIR "/scripts/package"),
                              {QStringLiteral("-DKELDRIN_APP_ID=") + appId}, 20 * 60 * 1000);
        QVERIFY2(build.status == 0, qPrintable(build.out.right(900)));  // the end says why
        const QStringList debs = QDir(QStringLiteral(KELDRIN_SOURCE_DIR "/build/package"))
                                     .entryList({QStringLiteral("keldrin_*.deb")}, QDir::Files);
        // Exactly one match is required: a second package left in the folder would make it unclear
        // which one is tested, and with none constFirst() would have no element to return.
        QCOMPARE(debs.size(), 1);
        const QString arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed();
        // On an amd64 machine this expects keldrin_0.1.0_amd64.deb. The version is also written
        // out in controlFields, metainfoValidates and unpackedBinaryAnswers, so a new version has
        // to be entered in all four places.
        QCOMPARE(debs.constFirst(), QStringLiteral("keldrin_0.1.0_%1.deb").arg(arch));
        m_deb = QStringLiteral(KELDRIN_SOURCE_DIR "/build/package/") + debs.constFirst();
        QVERIFY(m_root.isValid() && m_control.isValid());
        // -x unpacks the files to install and -e the control files; neither installs anything or
        // runs the package's scripts.
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root.path()}).status, 0);
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), m_deb, m_control.path()}).status, 0);
    }

    void installsExactlyTheseFiles()
    {
        QStringList files;
        // Hidden makes a stray dot file count as well. Directories themselves are not listed, only
        // the files in them.
        QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_root.path()).relativeFilePath(it.next());
        files.sort();
        QStringList wanted = {
            QStringLiteral("etc/pam.d/keldrin"),
            QStringLiteral("usr/bin/keldrin"),
            QStringLiteral("usr/share/applications/%1.desktop").arg(appId),
            QStringLiteral("usr/share/dbus-1/services/%1.service").arg(appId),
            QStringLiteral("usr/share/doc/keldrin/changelog.gz"),
            QStringLiteral("usr/share/gnome-shell/search-providers/%1.search-provider.ini").arg(appId),
            QStringLiteral("usr/share/krunner/dbusplugins/%1.desktop").arg(appId),
            QStringLiteral("usr/share/doc/keldrin/copyright"),
            QStringLiteral("usr/share/icons/hicolor/128x128/apps/%1.png").arg(appId),
            QStringLiteral("usr/share/icons/hicolor/48x48/apps/%1.png").arg(appId),
            QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(appId),
            QStringLiteral("usr/share/man/man1/keldrin.1.gz"),
            QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(appId),
        };
        // The modules the program opens on first use from its own folder's ../lib/<multiarch>/keldrin:
        // the barcode reader, and the camera's QML module.
        const QRegularExpression module(QStringLiteral(
            "^usr/lib/[a-z0-9_]+-linux-[a-z0-9_]+/keldrin/(keldrin-barcode\\.so|qml/Keldrin/Camera/(qmldir|libkeldrin-camera\\.so))$"));
        // The multiarch folder differs by machine, so these paths are matched by pattern:
        // usr/lib/x86_64-linux-gnu/keldrin/keldrin-barcode.so fits, for example.
        const QStringList modules = files.filter(module);
        // The matches are added to the expected list from the actual one, so the comparison below
        // can't notice a missing module; this count does.
        QCOMPARE(modules.size(), 3);
        wanted << modules;
        // The directory iterator promises no order, so both lists are sorted before they are
        // compared.
        wanted.sort();
        QCOMPARE(files, wanted);
        QVERIFY(QFileInfo(installed(QStringLiteral("usr/bin/keldrin"))).isExecutable());
    }

    void iconsHaveTheirSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("48") << 48;
        QTest::newRow("128") << 128;
    }
    void iconsHaveTheirSizes()
    {
        QFETCH(int, size);
        // The first arg() fills both %1 marks, giving 48x48 for size 48; the second puts the ID in
        // the file name.
        QImageReader reader(installed(QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId)));
        const QImage image = reader.read();
        // An unreadable icon gives a null image of size 0x0 and stops here, before any pixel is
        // asked for.
        QCOMPARE(image.size(), QSize(size, size));
        // Rendered, not blank: the drawing's rounded square leaves the corners clear and fills the middle.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(size / 2, size / 2).alpha(), 255);
    }

    void controlFields()
    {
        QCOMPARE(field(QStringLiteral("Package")), QStringLiteral("keldrin"));
        QCOMPARE(field(QStringLiteral("Version")), QStringLiteral("0.1.0"));
        QCOMPARE(field(QStringLiteral("Section")), QStringLiteral("utils"));
        // Splitting at the comma keeps a version bound or a set of alternatives inside its entry,
        // so "a | b" stays one string.
        const QStringList depends = field(QStringLiteral("Depends")).split(QStringLiteral(", "));
        // From dpkg-shlibdeps: the libraries the binary links.
        for (const char* library : {"libqt6quick6", "libqt6multimedia6", "libsecret-1-0", "libpam0g", "libzxing2"}) {
            // The space after the name demands a version bound, as in "libzxing2 (>= 1.4)", and
            // keeps a longer package name with the same beginning from matching.
            QVERIFY2(std::any_of(depends.begin(), depends.end(),
                                 [&](const QString& d) { return d.startsWith(QLatin1String(library) + u' '); }),
                     library);
        }
        // Loaded at run time, invisible to dpkg-shlibdeps.
        for (const char* package : {"libssl3", "libargon2-1", "libsodium23", "qml6-module-qtquick-controls",
                                    "qml6-module-qtquick-dialogs", "qml6-module-qtquick-templates",
                                    "qt6-image-formats-plugins",
                                    "gstreamer1.0-plugins-good", "default-dbus-session-bus | dbus-session-bus"})
            QVERIFY2(depends.contains(QLatin1String(package)), package);
        QCOMPARE(field(QStringLiteral("Recommends")).split(QStringLiteral(", ")).constFirst(),
                 QStringLiteral("gnome-keyring | keepassxc | libkf5wallet-bin"));
        // The whole file is compared, so a second configuration file would fail here just as a
        // missing one would.
        QCOMPARE(readText(m_control.filePath(QStringLiteral("conffiles"))), QStringLiteral("/etc/pam.d/keldrin\n"));
    }

    // Every name in Depends and Recommends is one that apt knows, so the package installs.
    void dependenciesResolve()
    {
        // Simulating changes nothing on the machine. Recommended packages are left out of this
        // run, so their names are looked up separately below.
        const Run simulated = run(QStringLiteral("apt-get"), {QStringLiteral("install"), QStringLiteral("--simulate"),
                                                               QStringLiteral("--no-install-recommends"), m_deb});
        QVERIFY2(simulated.status == 0, qPrintable(simulated.out));
        QStringList recommended;
        // Commas and bars both separate names here, so "gnome-keyring | keepassxc" gives two. Only
        // spaces are trimmed: a version bound would stay attached to the name and spoil the
        // lookup.
        for (const QString& choice : field(QStringLiteral("Recommends")).split(QRegularExpression(QStringLiteral("[,|]"))))
            recommended << choice.trimmed();
        const Run known = run(QStringLiteral("apt-cache"), QStringList{QStringLiteral("show")} + recommended);
        QVERIFY2(known.status == 0, qPrintable(known.out));
    }

    void desktopEntry()
    {
        const QString path = installed(QStringLiteral("usr/share/applications/%1.desktop").arg(appId));
        // Warnings leave the validator's exit code at 0, so its output is searched as well.
        const Run validated = run(QStringLiteral("desktop-file-validate"), {path});
        // Hints (suggested extra categories) are advice; errors and warnings are faults.
        QVERIFY2(validated.status == 0 && !validated.out.contains(QRegularExpression(QStringLiteral(": (error|warning): "))),
                 qPrintable(validated.out));
        QSettings entry(path, QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Icon")).toString(), appId);
        // D-Bus activation needs a desktop file named after the bus name and a service file for
        // that name; dbusServiceStartsTheInstalledBinary checks the latter.
        QCOMPARE(entry.value(QStringLiteral("DBusActivatable")).toString(), QStringLiteral("true"));
        QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("keldrin"));
    }

    void dbusServiceStartsTheInstalledBinary()
    {
        QSettings service(installed(QStringLiteral("usr/share/dbus-1/services/%1.service").arg(appId)),
                          QSettings::IniFormat);
        service.beginGroup(QStringLiteral("D-BUS Service"));
        QCOMPARE(service.value(QStringLiteral("Name")).toString(), appId);
        // Started by the bus, the application shows no window until one is asked for.
        QCOMPARE(service.value(QStringLiteral("Exec")).toString(), QStringLiteral("/usr/bin/keldrin --gapplication-service"));
    }

    // Both searches reach the application's own bus name, which the D-Bus service can start.
    void searchFilesNameTheApplication()
    {
        QSettings provider(installed(QStringLiteral("usr/share/gnome-shell/search-providers/%1.search-provider.ini").arg(appId)),
                           QSettings::IniFormat);
        // A missing file is no error to QSettings, but it has no keys and so fails the count
        // below.
        QCOMPARE(provider.status(), QSettings::NoError);
        provider.beginGroup(QStringLiteral("Shell Search Provider"));
        // The four keys are the ones read below, so an added key has to be given a check of its
        // own.
        QCOMPARE(provider.childKeys().size(), 4);
        const QString desktopId = provider.value(QStringLiteral("DesktopId")).toString();
        QVERIFY(QFileInfo::exists(installed(QStringLiteral("usr/share/applications/") + desktopId)));
        QCOMPARE(provider.value(QStringLiteral("BusName")).toString(), appId);
        QString path = QLatin1Char('/') + appId;
        // Object paths allow no dots or hyphens within their parts: org.example.My-App becomes
        // /org/example/My_App, to which /SearchProvider is added.
        path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
        QCOMPARE(provider.value(QStringLiteral("ObjectPath")).toString(), path + QStringLiteral("/SearchProvider"));
        QCOMPARE(provider.value(QStringLiteral("Version")).toString(), QStringLiteral("2"));

        const QString runnerPath = installed(QStringLiteral("usr/share/krunner/dbusplugins/%1.desktop").arg(appId));
        QSettings runner(runnerPath, QSettings::IniFormat);
        QCOMPARE(runner.status(), QSettings::NoError);
        runner.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(runner.value(QStringLiteral("Type")).toString(), QStringLiteral("Service"));
        QCOMPARE(runner.value(QStringLiteral("X-KDE-ServiceTypes")).toString(), QStringLiteral("Plasma/Runner"));
        QCOMPARE(runner.value(QStringLiteral("X-Plasma-API")).toString(), QStringLiteral("DBus"));
        QCOMPARE(runner.value(QStringLiteral("X-Plasma-DBusRunner-Service")).toString(), appId);
        QCOMPARE(runner.value(QStringLiteral("X-Plasma-DBusRunner-Path")).toString(), QStringLiteral("/runner"));
        QCOMPARE(runner.value(QStringLiteral("Icon")).toString(), appId);
        QVERIFY(!runner.value(QStringLiteral("Name")).toString().isEmpty());
        const Run validated = run(QStringLiteral("desktop-file-validate"), {runnerPath});
        QVERIFY2(validated.status == 0 && !validated.out.contains(QRegularExpression(QStringLiteral(": (error|warning): "))),
                 qPrintable(validated.out));
    }

    void metainfoValidates()
    {
        const QString path = installed(QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(appId));
        // Without --no-net the result would depend on whether the linked addresses can be reached
        // from the test machine.
        const Run validated = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                                   QStringLiteral("--pedantic"), path});
        QVERIFY2(validated.status == 0, qPrintable(validated.out));
        const QString text = readText(path);
        // These are plain text searches, so valid XML written with other spacing or attribute
        // order would not match.
        QVERIFY(text.contains(QStringLiteral("<id>%1</id>").arg(appId)));
        QVERIFY(text.contains(QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(appId)));
        // The tag is left open so that further attributes, such as a date, may follow the version.
        QVERIFY(text.contains(QStringLiteral("<release version=\"0.1.0\"")));
        QVERIFY(text.contains(QStringLiteral("<summary xml:lang=\"zh_CN\">")));
    }

    void lintianFindsNoFault()
    {
        // Errors and warnings fail the run; informational tags are displayed but don't affect the
        // status.
        const Run lintian = run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error,warning"),
                                                             QStringLiteral("--display-info"), m_deb}, 5 * 60 * 1000);
        // Logged on success too, so the informational tags can be read in a passing run.
        qInfo("lintian: %s", qPrintable(lintian.out.isEmpty() ? QStringLiteral("(nothing)") : lintian.out.trimmed()));
        QVERIFY2(lintian.status == 0, qPrintable(lintian.out));
    }

    void unpackedBinaryAnswers()
    {
        const Run version = run(installed(QStringLiteral("usr/bin/keldrin")), {QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        // Compared untrimmed and with standard error merged in, so a single warning at startup
        // fails the test.
        QCOMPARE(version.out, QStringLiteral("keldrin 0.1.0\n"));
    }
};

// Makes only a QCoreApplication, so the test needs no display; reading images works without a GUI
// application.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
