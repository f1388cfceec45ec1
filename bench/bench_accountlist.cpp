// Cost of a search keystroke and of a clock tick with 1,000 accounts, at the level of the list
// model the window draws from. Run: build/.../bench/bench_accountlist [rounds]
#include <state/AccountFilter.h>
#include <state/AccountListModel.h>

#include <KeldrinCore/Base32.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

using namespace KeldrinCore;

namespace {

// Takes its own copy, so sorting leaves the caller's order alone. With an even count it picks the
// upper middle: 150 values give index 75. The list must not be empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The fixed seed repeats the same secrets on every run, while ids and dates differ. Ten issuers
// cycle in step with the i % 10 test, so of 1,000 accounts the 100 HOTP ones all fall on the first
// issuer.
QList<Account> sampleAccounts(int count)
{
    QStringList issuers;
    for (const char* name : {"GitHub", "Google", "腾讯", "Microsoft", "Amazon", "Dropbox", "Café Crème", "Steam", "Proton", "GitLab"})
        issuers.append(QString::fromUtf8(name));
    QRandomGenerator random(42);
    QList<Account> accounts;
    for (int i = 0; i < count; ++i) {
        QByteArray key(20, Qt::Uninitialized);
        for (char& byte : key)
            byte = char(random.bounded(256));
        const QString issuer = issuers[i % issuers.size()];
        accounts.append(Account(QUuid::createUuid(), issuer, QStringLiteral("%1:user%2@example.com").arg(issuer).arg(i),
                                Base32::encode(key), OtpAlgorithm::sha1, 6, 30,
                                i % 10 == 0 ? OtpType::hotp : OtpType::totp, i, Date::now()));
    }
    return accounts;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number; raising it to 1 keeps both time lists non-empty for
    // median().
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 25;
    const QList<Account> accounts = sampleAccounts(1000);
    AccountListModel model;
    model.setAccounts(accounts);
    constexpr int visibleRows = 15;
    const QList<int> rowRoles = {AccountListModel::FormattedCodeRole, AccountListModel::RemainingRole,
                                 AccountListModel::StepRole, AccountListModel::DisplayNameRole};

    // A user types "git" and deletes it again, one keystroke at a time.
    const QStringList keystrokes = {QStringLiteral("g"), QStringLiteral("gi"), QStringLiteral("git"), QStringLiteral("gi"), QStringLiteral("g"), QString()};
    QList<double> keystrokeTimes;
    for (int round = 0; round < rounds; ++round) {
        for (const QString& query : keystrokes) {
            QElapsedTimer timer;
            timer.start();
            // Filters the full list each time, not the previous result, so deleting a letter
            // brings accounts back. The closing empty query leaves the same state for the next
            // round.
            model.setAccounts(filterAccounts(accounts, query));
            keystrokeTimes << timer.nsecsElapsed() / 1e6;
        }
    }

    QList<double> tickTimes;
    // The clock is simulated: each tick adds a second without waiting. The default 150 ticks span
    // five 30-second steps, so only five cross a step boundary and the median describes an
    // ordinary tick.
    double seconds = Date::now().unixTime();
    for (int round = 0; round < rounds * 6; ++round) {
        QElapsedTimer timer;
        timer.start();
        seconds += 1;
        model.setNow(Date::fromUnixTime(seconds));
        // Reads what a repaint would ask for: 15 rows times 4 roles, 60 calls per tick.
        for (int row = 0; row < visibleRows; ++row) {
            for (int role : rowRoles)
                model.data(model.index(row), role);
        }
        tickTimes << timer.nsecsElapsed() / 1e6;
    }

    std::printf("accounts: %lld\n", qlonglong(accounts.size()));
    std::printf("search keystroke (filter + list update), median: %.3f ms\n", median(keystrokeTimes));
    std::printf("clock tick (announce + %d visible rows), median: %.3f ms\n", visibleRows, median(tickTimes));
    return 0;
}
