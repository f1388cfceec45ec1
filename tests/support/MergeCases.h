#pragma once

#include "KeyringControl.h"
#include "SecretTool.h"

#include <KeldrinCore/Vault.h>

#include <QTest>

// Another writer changes the stored list between a load (`base`) and a save (`ours`): what the
// save must store, on whichever Secret Service the test runs against.
namespace MergeCases {

using KeldrinCore::Account;

// `base` holds three accounts; `theirsNew` and `oursNew` are in none of them.
inline void addRows(const QList<Account>& base, const Account& theirsNew, const Account& oursNew)
{
    const Account& a = base[0];
    const Account& b = base[1];
    const Account& c = base[2];
    Account aAhead = a;
    aAhead.counter += 5;
    Account aStep = a;
    aStep.counter += 1;
    aStep.label = QStringLiteral("renamed here");
    Account aMerged = aStep;
    aMerged.counter = aAhead.counter;
    Account bRenamed = b;
    bRenamed.label = QStringLiteral("changed here");

    QTest::addColumn<QList<Account>>("base");
    QTest::addColumn<QList<Account>>("theirs");
    QTest::addColumn<QList<Account>>("ours");
    QTest::addColumn<QList<Account>>("expected");
    QTest::newRow("both added") << base << (base + QList<Account>{theirsNew}) << (base + QList<Account>{oursNew})
                                << (base + QList<Account>{oursNew, theirsNew});
    QTest::newRow("they deleted one we left alone") << base << QList<Account>{a, c} << base << QList<Account>{a, c};
    QTest::newRow("they deleted one we changed")
        << base << QList<Account>{a, c} << QList<Account>{a, bRenamed, c} << QList<Account>{a, bRenamed, c};
    QTest::newRow("we deleted one they left alone")
        << base << (base + QList<Account>{theirsNew}) << QList<Account>{a, b} << QList<Account>{a, b, theirsNew};
    QTest::newRow("both advanced a counter, the higher stays")
        << base << QList<Account>{aAhead, b, c} << QList<Account>{aStep, b, c} << QList<Account>{aMerged, b, c};
    QTest::newRow("they advanced a counter we left alone")
        << base << QList<Account>{aAhead, b, c} << QList<Account>{a, bRenamed, c} << QList<Account>{aAhead, bRenamed, c};
}

// Stores `base` as ours, has another client replace it with `theirs`, then saves `ours` over `base`.
inline void run()
{
    QFETCH(QList<Account>, base);
    QFETCH(QList<Account>, theirs);
    QFETCH(QList<Account>, ours);
    QFETCH(QList<Account>, expected);
    KeldrinCore::Vault::save(base, nullptr);
    QCOMPARE(KeldrinCore::Vault::load(nullptr).accounts, base);
    QVERIFY(KeyringControl::replaceBytes("vault", KeldrinCore::VaultPayload{2, theirs}.encoded()));

    const KeldrinCore::VaultSaveResult saved = KeldrinCore::Vault::save(ours, base, nullptr);
    QVERIFY(saved.merged);
    QCOMPARE(saved.accounts, expected);
    QCOMPARE(SecretTool::itemCount(), 1);
    QCOMPARE(KeldrinCore::Vault::load(nullptr).accounts, expected);
}

}  // namespace MergeCases
