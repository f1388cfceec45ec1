// Starts the application state in whatever PAM set-up it is given, unlocks once, answering every
// password question with the test password, and prints
// "locked=<0|1> accounts=<n> error=<0|1> questions=<n>" and then the unlock problem text, if any.
#include <state/AppState.h>

#include <platform/Clipboard.h>

#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    AppState state(Platform::Clipboard::system());
    int questions = 0;
    Platform::AuthPrompt* prompt = state.authPrompt();
    QObject::connect(prompt, &Platform::AuthPrompt::asked, prompt, [prompt, &questions] {
        ++questions;
        prompt->submit(qEnvironmentVariable("KELDRIN_TEST_PAM_PASSWORD"));
    });
    QObject::connect(&state, &AppState::busyChanged, &app, [&] {
        if (state.busy())
            return;
        QTextStream(stdout) << "locked=" << int(state.locked()) << " accounts=" << state.accounts().size()
                            << " error=" << int(state.error().has_value()) << " questions=" << questions << '\n'
                            << state.unlockProblem() << '\n';
        app.quit();
    });
    QTimer::singleShot(0, &state, &AppState::unlock);
    return app.exec();
}
