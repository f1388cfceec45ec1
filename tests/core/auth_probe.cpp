// Authenticates once with whatever PAM set-up it is started in and prints
// "authenticated=<0|1> questions=<n>". Every question is refused.
#include <KeldrinCore/Biometrics.h>

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QTextStream>

using namespace KeldrinCore;

namespace {

class RefusingPrompter : public AuthPrompter {
public:
    int questions = 0;
    void ask(const AuthRequest&, AuthReply reply) override
    {
        ++questions;
        reply.cancel();
    }
    void notify(const AuthRequest&) override {}
    void finished(bool) override {}
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RefusingPrompter prompter;
    Biometrics::setPrompter(&prompter);
    QFutureWatcher<bool> watcher;
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &app, [&] {
        QTextStream(stdout) << "authenticated=" << int(watcher.result()) << " questions=" << prompter.questions
                            << '\n';
        app.quit();
    });
    watcher.setFuture(Biometrics::authenticate(QStringLiteral("probe")));
    return app.exec();
}
