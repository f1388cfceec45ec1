// Authenticates once with whatever PAM set-up it is started in and prints
// "status=<authenticated|refused|unavailable> questions=<n> notices=<n> detail=<PAM's words>".
// Every question is refused.
#include <KeldrinCore/Biometrics.h>

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QTextStream>

using namespace KeldrinCore;

namespace {

// Cancels each question at once, so the authentication never waits for a person, and keeps the two
// counts that main prints at the end.
class RefusingPrompter : public AuthPrompter {
public:
    int questions = 0;
    int notices = 0;
    void ask(const AuthRequest&, AuthReply reply) override
    {
        ++questions;
        reply.cancel();
    }
    void notify(const AuthRequest&) override { ++notices; }
    void finished(bool) override {}
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RefusingPrompter prompter;
    Biometrics::setPrompter(&prompter);
    QFutureWatcher<AuthResult> watcher;
    // The handler is connected before setFuture, so a fast result cannot finish unnoticed. It runs
    // from the event loop started below, which is why quit() can end the program.
    QObject::connect(&watcher, &QFutureWatcher<AuthResult>::finished, &app, [&] {
        // The starting value covers each status other than the two tested below.
        const char* status = "unavailable";
        if (watcher.result().status == AuthResult::Status::authenticated)
            status = "authenticated";
        else if (watcher.result().status == AuthResult::Status::refused)
            status = "refused";
        QTextStream(stdout) << "status=" << status << " questions=" << prompter.questions << " notices=" << prompter.notices
                            << " detail=" << watcher.result().detail << '\n';
        app.quit();
    });
    const QString reason = QStringLiteral("probe");
    // The same reason goes to the context and to the evaluation.
    watcher.setFuture(Biometrics::evaluate(Biometrics::makeContext(reason), reason));
    return app.exec();
}
