// A headless Keldrin process for tests that pause, kill and signal its surroundings: the app's own
// one-instance claim and quit sequence around an AppState that unlocks by itself. Each line read
// on stdin is a command: "add LABEL" adds an account, "unlock" tries to unlock again. It reports
// on stdout: "unlocked", "added N" and "error TEXT".
#include <state/AppState.h>
#include <Lifetime.h>

#include <KeldrinCore/Base32.h>
#include <platform/Clipboard.h>
#include <platform/SingleInstance.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

using namespace KeldrinCore;

int main(int argc, char** argv)
{
    Platform::SingleInstance instance(QStringLiteral(KELDRIN_APP_ID));
    QGuiApplication app(argc, argv);
    if (!instance.claim())
        return 0;

    AppState state(Platform::Clipboard::system());
    QTextStream out(stdout);
    const auto say = [&out](const QString& line) {
        out << line << '\n';
        out.flush();
    };
    QObject::connect(&state, &AppState::lockedChanged, &app, [&] {
        if (!state.locked())
            say(QStringLiteral("unlocked"));
    });
    QObject::connect(&state, &AppState::errorMessageChanged, &app, [&] {
        if (state.error())
            say(QStringLiteral("error ") + *state.error());
    });

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line == QStringLiteral("unlock")) {
                state.unlock();
            } else if (line.startsWith(QStringLiteral("add "))) {
                const QString label = line.mid(4);
                const Account account(QUuid::createUuid(), QStringLiteral("Probe"), label,
                                      Base32::encode(label.toUtf8() + "-key"), OtpAlgorithm::sha1, 6, 30,
                                      OtpType::totp, 0, Date::now());
                state.add({account});
                say(QStringLiteral("added %1").arg(state.accounts().size()));
            }
        }
    });

    state.unlock();
    return runUntilQuit(app, state, instance);
}
