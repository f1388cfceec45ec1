/*
 * Runs the unlock code against PAM, which pam_wrapper redirects to a test password file, with a
 * scripted prompter giving the answers a person would type. Authentication hands back a future, so
 * the tests wait for it with the event loop running and then compare the result with what the
 * prompter recorded. The prompter and the environment variables are process-wide state: cleanup()
 * resets the prompter and the password file after each test. PAM stacks of other shapes run in a
 * probe process, and the fingerprint query talks to a private D-Bus daemon.
 */
#include <KeldrinCore/Biometrics.h>
#include <KeldrinCore/PromptChannel.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <security/pam_appl.h>
#include <unistd.h>

using namespace KeldrinCore;

namespace {

const QString reason = QStringLiteral("解锁 Keldrin 查看验证码");

// "drop" returns without answering or keeping the reply, which the tests expect to end like a
// cancel. "answerLater" answers from a timer, after ask() has returned.
enum class Step { answer, answerLater, wrong, cancel, drop };

// The in-app prompt as a script: one step per question; records what it was shown.
class ScriptedPrompter : public AuthPrompter {
public:
    // Answers the authentication's questions as `script` says, from now until the test's cleanup.
    ScriptedPrompter(QList<Step> script, QString password) : script(std::move(script)), password(std::move(password))
    {
        Biometrics::setPrompter(this);
    }

    QList<Step> script;
    QString password;
    QList<AuthRequest> questions;
    QList<bool> finishes;
    int rejections = 0;

    void ask(const AuthRequest& request, AuthReply reply) override
    {
        questions.append(request);
        // A question beyond the end of the script is cancelled, so an unexpected extra one ends
        // the authentication and shows in the count instead of leaving the test waiting.
        switch (script.isEmpty() ? Step::cancel : script.takeFirst()) {
        case Step::answer:
            submit(reply, password);
            break;
        case Step::answerLater:
            // The lambda keeps its own copy of the reply, since the parameter is gone when the
            // timer fires. With the prompter as context object, the timer is dropped if the
            // prompter dies first.
            QTimer::singleShot(50, this, [this, reply]() mutable { submit(reply, password); });
            break;
        case Step::wrong:
            submit(reply, password + QStringLiteral("x"));
            break;
        case Step::cancel:
            reply.cancel();
            break;
        case Step::drop:
            break;
        }
    }
    void notify(const AuthRequest&) override {}
    void rejected() override { ++rejections; }
    // Kept as a list rather than a flag, so that being told twice would be noticed.
    void finished(bool authenticated) override { finishes.append(authenticated); }

private:
    // Takes the answer by value because AuthReply::submit() empties the string it is given. The
    // prompter's own password has to survive for the next step of the script.
    static void submit(AuthReply& reply, QString answer)
    {
        reply.submit(std::move(answer));
    }
};

// For helper processes, which do not authenticate: pam_wrapper is preloaded into this test only.
QProcessEnvironment environmentWithoutPamWrapper()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    return environment;
}

// Waits by running the event loop, because an answer given from a timer arrives through it;
// blocking on the future would hold up that very answer. False means the time ran out, and callers
// check it before result(), which would otherwise block.
template <typename T>
bool finishedWithin(const QFuture<T>& future, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < milliseconds)
        QTest::qWait(10);
    return future.isFinished();
}

}  // namespace

// Lets the types be used as test data columns. The macro specialises a Qt template and so has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(AuthResult::Status)

class TestBiometrics : public QObject {
    Q_OBJECT

    QString password;
    // The value found at the start. Tests that point the variable at a missing file rely on
    // cleanup() putting this one back.
    QByteArray passwordFile;

private slots:
    // When this fails, Qt Test runs none of the tests, so without the wrapper nothing here tries
    // to authenticate against the machine's real PAM setup.
    void initTestCase()
    {
        password = qEnvironmentVariable("KELDRIN_TEST_PAM_PASSWORD");
        passwordFile = qgetenv("PAM_MATRIX_PASSWD");
        QVERIFY2(!password.isEmpty() && !passwordFile.isEmpty() && qEnvironmentVariableIsSet("PAM_WRAPPER"),
                 "run through scripts/test, which redirects PAM to pam_matrix with a test password file");
    }

    // Qt Test calls this after every data row, also after a failed check has left the test early,
    // so one row's missing password file doesn't carry over to the next.
    void cleanup()
    {
        qputenv("PAM_MATRIX_PASSWD", passwordFile);
        Biometrics::setPrompter(nullptr);
    }

    void contextCarriesTheLabels()
    {
        const auto context = Biometrics::makeContext(reason);
        QCOMPARE(context->localizedReason(), reason);
        QCOMPARE(context->localizedFallbackTitle(), QStringLiteral("使用密码"));
        QCOMPARE(context->localizedCancelTitle(), QStringLiteral("取消"));
        QVERIFY(!context->isEvaluated());
        // Contexts must not be shared: each remembers whether it was evaluated, and a shared one
        // would make a later request look unlocked already.
        QVERIFY(Biometrics::makeContext(reason) != context);
    }

    void availableWherePamCanStart() { QVERIFY(Biometrics::available()); }

    // Three attempts are allowed. A rejection is reported only if another question follows, so
    // three wrong answers give three questions but two rejections, and the fourth step stays
    // unused. -1 leaves the number of questions unchecked, for the row where PAM itself fails.
    void authenticate_data()
    {
        QTest::addColumn<QList<Step>>("script");
        QTest::addColumn<bool>("passwordFileMissing");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("rejections");
        QTest::newRow("right password") << QList<Step>{Step::answer} << false << true << 1 << 0;
        QTest::newRow("right password, answered later") << QList<Step>{Step::answerLater} << false << true << 1 << 0;
        QTest::newRow("wrong, then right") << QList<Step>{Step::wrong, Step::answer} << false << true << 2 << 1;
        QTest::newRow("wrong twice, then right")
            << QList<Step>{Step::wrong, Step::wrong, Step::answer} << false << true << 3 << 2;
        QTest::newRow("wrong three times: no fourth question")
            << QList<Step>{Step::wrong, Step::wrong, Step::wrong, Step::answer} << false << false << 3 << 2;
        QTest::newRow("wrong, then cancelled") << QList<Step>{Step::wrong, Step::cancel} << false << false << 2 << 1;
        QTest::newRow("cancelled") << QList<Step>{Step::cancel} << false << false << 1 << 0;
        QTest::newRow("prompt dropped unanswered") << QList<Step>{Step::drop} << false << false << 1 << 0;
        QTest::newRow("PAM error, right password") << QList<Step>{Step::answer} << true << false << -1 << 0;
    }
    void authenticate()
    {
        QFETCH(QList<Step>, script);
        QFETCH(bool, passwordFileMissing);
        QFETCH(bool, expected);
        QFETCH(int, questions);
        QFETCH(int, rejections);
        // Has to be set before authentication starts. The prompter still knows the right password,
        // so a refusal in this row comes from the missing file.
        if (passwordFileMissing)
            qputenv("PAM_MATRIX_PASSWD", passwordFile + ".missing");

        ScriptedPrompter prompter(script, password);

        const auto context = Biometrics::makeContext(reason);
        const QFuture<bool> future = Biometrics::authenticate(context, reason);
        QVERIFY(finishedWithin(future, 20000));
        QCOMPARE(future.result(), expected);
        // The context is marked as evaluated only by a success; after a refusal it must be as
        // unused as before.
        QCOMPARE(context->isEvaluated(), expected);
        // The prompter may hear of the end slightly after the future is finished, so the
        // comparison is repeated while events are processed. It also demands exactly one call.
        QTRY_COMPARE(prompter.finishes, QList<bool>{expected});
        QCOMPARE(prompter.rejections, rejections);

        if (questions >= 0) {
            QCOMPARE(prompter.questions.size(), questions);
            // Every question, including those after a wrong password, must carry the reason and
            // the button titles of the context.
            for (const AuthRequest& question : prompter.questions) {
                QCOMPARE(question.kind, AuthRequest::Kind::secret);
                QVERIFY(!question.message.isEmpty());
                QCOMPARE(question.reason, reason);
                QCOMPARE(question.fallbackTitle, QStringLiteral("使用密码"));
                QCOMPARE(question.cancelTitle, QStringLiteral("取消"));
            }
        }
    }

    // A wrong or cancelled answer counts as refused, a system that couldn't check it as
    // unavailable. A plain bool would show both as false.
    void evaluateTellsRefusalFromUnavailable_data()
    {
        QTest::addColumn<QList<Step>>("script");
        QTest::addColumn<bool>("passwordFileMissing");
        QTest::addColumn<AuthResult::Status>("status");
        QTest::newRow("right password") << QList<Step>{Step::answer} << false << AuthResult::Status::authenticated;
        QTest::newRow("cancelled") << QList<Step>{Step::cancel} << false << AuthResult::Status::refused;
        QTest::newRow("wrong three times")
            << QList<Step>{Step::wrong, Step::wrong, Step::wrong} << false << AuthResult::Status::refused;
        QTest::newRow("password file missing") << QList<Step>{Step::answer} << true << AuthResult::Status::unavailable;
    }
    void evaluateTellsRefusalFromUnavailable()
    {
        QFETCH(QList<Step>, script);
        QFETCH(bool, passwordFileMissing);
        QFETCH(AuthResult::Status, status);
        if (passwordFileMissing)
            qputenv("PAM_MATRIX_PASSWD", passwordFile + ".missing");
        ScriptedPrompter prompter(script, password);
        QFuture<AuthResult> future = Biometrics::evaluate(Biometrics::makeContext(reason), reason);
        QVERIFY(finishedWithin(future, 20000));
        QCOMPARE(future.result().status, status);
        // PAM's own words come along only where the system failed.
        QCOMPARE(!future.result().detail.isEmpty(), status == AuthResult::Status::unavailable);
    }

    // No prompter is set here, as cleanup() has removed the last one. The future still has to
    // finish, with a refusal, rather than wait for an answer that can't come.
    void withoutPrompterNothingUnlocks()
    {
        const auto context = Biometrics::makeContext(reason);
        const QFuture<bool> future = Biometrics::authenticate(context, reason);
        QVERIFY(finishedWithin(future, 20000));
        QVERIFY(!future.result());
        QVERIFY(!context->isEvaluated());
    }

    void destroyedPrompterCancels()
    {
        auto* prompter = new ScriptedPrompter({Step::drop}, QString());
        const QFuture<bool> future = Biometrics::authenticate(reason);
        // Waits until the question has arrived, so that the prompter is deleted during a run that
        // really reached it and not before.
        QTRY_COMPARE(prompter->questions.size(), 1);
        delete prompter;
        QVERIFY(finishedWithin(future, 20000));
        QVERIFY(!future.result());
    }

    void convenienceFormUsesAContextOfItsOwn()
    {
        ScriptedPrompter prompter(QList<Step>{Step::answer}, password);
        const QFuture<bool> future = Biometrics::authenticate(reason);
        QVERIFY(finishedWithin(future, 20000));
        QVERIFY(future.result());
        QCOMPARE(prompter.questions.size(), 1);
        QCOMPARE(prompter.questions.first().reason, reason);
    }

    void nullContextNeverUnlocks()
    {
        // The prompter would answer correctly if asked. The empty list of questions shows that the
        // refusal comes before PAM gets as far as asking.
        ScriptedPrompter prompter(QList<Step>{Step::answer}, password);
        const QFuture<bool> future = Biometrics::authenticate(nullptr, reason);
        QVERIFY(finishedWithin(future, 20000));
        QVERIFY(!future.result());
        QVERIFY(prompter.questions.isEmpty());
    }

    void submittedPasswordIsTakenAndWiped()
    {
        // The reply and the waiting side share this state. As the answer is already in it, wait()
        // returns at once; called before submit(), it would have nothing to return yet.
        auto state = std::make_shared<AuthReply::State>();
        AuthReply reply(state);
        QString typed = QStringLiteral("typed secret");
        reply.submit(std::move(typed));
        QVERIFY(typed.isEmpty());
        const auto answer = state->wait();
        QVERIFY(answer);
        QCOMPARE(*answer, QByteArray("typed secret"));
        reply.cancel();  // after the answer: no effect
    }

    // Each stack runs in a child process, since PAM's configuration is read when a process starts.
    void otherPamStacks_data()
    {
        // A null array differs from an empty one here: null means that no file is written, and the
        // test checks for it with isNull().
        QTest::addColumn<QByteArray>("stack");  // none: no service file at all
        QTest::addColumn<QByteArray>("output");
        const QByteArray chatty = PAM_WRAPPER_MODULES "/pam_chatty.so";
        QTest::newRow("user without a password: no prompt")
            << QByteArray("auth required pam_permit.so\naccount required pam_permit.so\n")
            << QByteArray("status=authenticated questions=0 notices=0 detail=\n");
        QTest::newRow("notices reach the prompt")
            << QByteArray("auth required " + chatty + " info\nauth required pam_permit.so\naccount required pam_permit.so\n")
            << QByteArray("status=authenticated questions=0 notices=3 detail=\n");
        // The expected text is taken from the PAM library at run time, so it doesn't depend on how
        // the installed library words its errors.
        QTest::newRow("no service file at all")
            << QByteArray() << QByteArray("status=unavailable questions=0 notices=0 detail=" + pamText(PAM_ABORT) + "\n");
        QTest::newRow("missing module")
            << QByteArray("auth required /nonexistent/pam_missing.so\naccount required pam_permit.so\n")
            << QByteArray("status=unavailable questions=0 notices=0 detail=" + pamText(PAM_MODULE_UNKNOWN) + "\n");
        // Nobody was asked here, so the outcome is "unavailable", whereas three wrong passwords
        // count as "refused".
        QTest::newRow("refused without asking")
            << QByteArray("auth required pam_deny.so\naccount required pam_permit.so\n")
            << QByteArray("status=unavailable questions=0 notices=0 detail=" + pamText(PAM_AUTH_ERR) + "\n");
        // With a message from the module, that text becomes the detail in place of PAM's general
        // one for the error code.
        QTest::newRow("refused with the module's own words")
            << QByteArray("auth required " + chatty + " error\nauth required pam_deny.so\naccount required pam_permit.so\n")
            << QByteArray("status=unavailable questions=0 notices=3 detail=Authentication generated an error\n");
        // Passing the password stage isn't enough. The account stage can still turn the user away,
        // and its error code is the one reported.
        QTest::newRow("account refused after authentication")
            << QByteArray("auth required pam_permit.so\naccount required pam_deny.so\n")
            << QByteArray("status=unavailable questions=0 notices=0 detail=" + pamText(PAM_AUTH_ERR) + "\n");
    }
    void otherPamStacks()
    {
        QFETCH(QByteArray, stack);
        QFETCH(QByteArray, output);
        QTemporaryDir services;
        QVERIFY(services.isValid());
        if (!stack.isNull()) {
            // The file is named after the PAM service. It goes out of scope at the end of this
            // block, which closes and flushes it before the probe starts.
            QFile file(services.filePath(QStringLiteral("keldrin")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stack);
        }

        QProcess probe;
        // LD_PRELOAD is kept here, unlike for the D-Bus helpers, because the probe does
        // authenticate and needs the wrapper to find the service directory set below.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PAM_WRAPPER_SERVICE_DIR"), services.path());
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(AUTH_PROBE), {});
        QVERIFY(probe.waitForFinished(20000));
        QCOMPARE(probe.readAllStandardOutput(), output);
    }

    // The views ask on the GUI thread: without a bus or a daemon the answer must come at once.
    void touchIdWithoutBusOrDaemon()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A socket path inside an empty directory, so connecting fails. The answer must be no, and
        // within two seconds.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.filePath(QStringLiteral("none"))));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!Biometrics::touchIDAvailable());
        QVERIFY(timer.elapsed() < 2000);

        QProcess bus;
        bus.setProcessEnvironment(environmentWithoutPamWrapper());
        // The daemon prints its address as the first line on standard output, which is how the
        // test learns where to connect. --nofork keeps it a direct child, so terminate() reaches
        // it.
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=" SESSION_BUS_CONF),
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForReadyRead(10000));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.readLine().trimmed());
        // Now the bus answers but no fingerprint daemon is on it, a case that could otherwise run
        // into a long D-Bus timeout.
        timer.restart();
        QVERIFY(!Biometrics::touchIDAvailable());
        QVERIFY(timer.elapsed() < 2000);
        bus.terminate();
        bus.waitForFinished(5000);
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

    void touchIdAsksTheFingerprintDaemon_data()
    {
        QTest::addColumn<QStringList>("enrolled");
        QTest::addColumn<bool>("forCurrentUser");
        QTest::addColumn<bool>("expected");
        QTest::newRow("two fingers") << QStringList{QStringLiteral("right-index-finger"),
                                                    QStringLiteral("left-thumb")} << true << true;
        QTest::newRow("no fingers") << QStringList{} << true << false;
        // A finger is enrolled, but for someone else; the expected no shows that the query is
        // about the current user.
        QTest::newRow("another user's finger") << QStringList{QStringLiteral("right-index-finger")} << false
                                               << false;
    }
    void touchIdAsksTheFingerprintDaemon()
    {
        QFETCH(QStringList, enrolled);
        QFETCH(bool, forCurrentUser);
        QFETCH(bool, expected);
        QProcess bus;
        bus.setProcessEnvironment(environmentWithoutPamWrapper());
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=" SESSION_BUS_CONF),
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForReadyRead(10000));
        const QByteArray address = bus.readLine().trimmed();

        const QString user = forCurrentUser ? currentUser() : QStringLiteral("someone-else");
        QProcess daemon;
        daemon.setProcessEnvironment(environmentWithoutPamWrapper());
        daemon.start(QStringLiteral(FAKE_FPRINTD), QStringList{QString::fromUtf8(address), user} + enrolled);
        // The daemon's first output is awaited before the question is put, since an earlier query
        // could find the bus without it.
        QVERIFY(daemon.waitForReadyRead(10000));

        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        // The answer is stored and compared only after both processes are stopped and the variable
        // is unset. A failing QCOMPARE returns at once and would skip that tidying up.
        const bool answer = Biometrics::touchIDAvailable();
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        daemon.kill();
        daemon.waitForFinished(5000);
        bus.terminate();
        bus.waitForFinished(5000);
        QCOMPARE(answer, expected);
    }

private:
    // Linux-PAM doesn't use the handle for this lookup, so null will do and no PAM session is
    // needed.
    static QByteArray pamText(int status) { return pam_strerror(nullptr, status); }

    // Asks the system rather than reading a variable such as USER, which may be unset or differ
    // from the user the process runs as. Trimming removes the newline that id prints.
    static QString currentUser()
    {
        QProcess id;
        id.start(QStringLiteral("id"), {QStringLiteral("-un")});
        id.waitForFinished(5000);
        return QString::fromLocal8Bit(id.readAllStandardOutput().trimmed());
    }
};

// Runs with an event loop but without a GUI, so the tests need no display; the scripted prompter
// takes the place of a window.
QTEST_GUILESS_MAIN(TestBiometrics)
#include "tst_biometrics.moc"
