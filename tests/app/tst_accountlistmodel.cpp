#include <state/AccountListModel.h>

#include <KeldrinCore/Base32.h>

#include <QSignalSpy>
#include <QTest>

using namespace KeldrinCore;

namespace {

Account make(qint64 period, OtpType type)
{
    return Account(QUuid::createUuid(), QStringLiteral("Acme"), QStringLiteral("user"),
                   Base32::encode(QByteArrayLiteral("12345678901234567890")), OtpAlgorithm::sha1, 6, period, type, 0,
                   Date{700000000});
}

// A whole minute: a new 30- and 60-second period both begin here.
constexpr double minute = 1'700'000'040;

}  // namespace

// What a tick of the clock tells the views: the countdown of every time-based row, and the code
// only of rows whose period turned over; counter-based rows are left alone.
class TestAccountListModel : public QObject {
    Q_OBJECT

private slots:
    void tickReportsWhatChanged_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // Per row (30-second, counter-based, 60-second): 0 untouched, 1 countdown, 2 code too.
        QTest::addColumn<QList<int>>("changes");
        QTest::newRow("within both periods") << minute + 1 << minute + 2 << QList<int>{1, 0, 1};
        QTest::newRow("30-second period turns over") << minute + 29 << minute + 30 << QList<int>{2, 0, 1};
        QTest::newRow("both turn over") << minute + 59 << minute + 60 << QList<int>{2, 0, 2};
        QTest::newRow("a jump of one whole period") << minute + 5 << minute + 35 << QList<int>{2, 0, 1};
        QTest::newRow("back in time") << minute + 31 << minute + 29 << QList<int>{2, 0, 1};
    }
    void tickReportsWhatChanged()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QList<int>, changes);
        AccountListModel model;
        model.setAccounts({make(30, OtpType::totp), make(30, OtpType::hotp), make(60, OtpType::totp)});
        model.setNow(Date::fromUnixTime(from));
        QSignalSpy spy(&model, &AccountListModel::dataChanged);
        model.setNow(Date::fromUnixTime(to));
        QList<int> seen(model.rowCount(), 0);
        for (const QList<QVariant>& signal : spy) {
            const auto roles = signal.at(2).value<QList<int>>();
            for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
                seen[row] = roles == QList<int>{AccountListModel::RemainingRole} ? 1
                            : roles.contains(AccountListModel::CodeRole) && roles.contains(AccountListModel::RemainingRole)
                                ? 2
                                : -1;
        }
        QCOMPARE(seen, changes);
    }
};

QTEST_MAIN(TestAccountListModel)
#include "tst_accountlistmodel.moc"
