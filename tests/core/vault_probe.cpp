// Runs every vault operation once against whatever session bus it is given and prints, for each,
// "ok" or the error's kind, status and text. Used to check behaviour without a Secret Service.
// `vault_probe load` only loads, as a freshly started app does, and prints how many accounts came.
#include <KeldrinCore/Vault.h>

#include <QCoreApplication>
#include <QTextStream>

#include <functional>

using namespace KeldrinCore;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const auto report = [&out](const char* name, const std::function<void()>& operation) {
        out << name << ' ';
        try {
            operation();
            out << "ok\n";
        } catch (const VaultError& error) {
            out << int(error.kind()) << ' ' << error.status() << ' ' << error.errorDescription() << '\n';
        }
        out.flush();
    };
    if (app.arguments().value(1) == QLatin1String("load")) {
        report("load", [&out] { out << Vault::load(nullptr).accounts.size() << ' '; });
        return 0;
    }
    const QList<Account> accounts{Account(QUuid::createUuid(), QStringLiteral("Probe"), QStringLiteral("probe"),
                                          QStringLiteral("JBSWY3DPEHPK3PXP"), OtpAlgorithm::sha1, 6, 30,
                                          OtpType::totp, 0, Date{})};
    report("load", [] { Vault::load(nullptr); });
    report("save", [&accounts] { Vault::save(accounts, nullptr); });
    report("reown", [&accounts] { Vault::reown(accounts); });
    report("deleteAll", [] { Vault::deleteAll(); });
    return 0;
}
