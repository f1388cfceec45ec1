/*
 * Checks that a copied code is marked as secret and is removed from the system clipboard after its
 * delay, unless something else was copied since. The clipboard under test gets a scheduler from
 * ManualTimers, which stores each delay and action instead of starting a timer, and the tests then
 * fire the stored actions in the order they choose. The system clipboard is shared by all tests,
 * so it is cleared before each one.
 */
#include <platform/Clipboard.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using namespace Platform;
using namespace std::chrono_literals;

namespace {

// A timer the test fires by hand: no test waits for wall time.
struct ManualTimers {
    struct Pending {
        std::chrono::milliseconds delay;
        std::function<void()> action;
    };
    QList<Pending> pending;

    // The returned function keeps a pointer to this object, so the timers have to outlive the
    // clipboard that uses them. The tests declare them first for that reason.
    Clipboard::Scheduler scheduler()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> action) {
            pending.append({delay, std::move(action)});
        };
    }
    // The entry stays in the list after it has run, so index 1 still means the second copy after
    // fire(0).
    void fire(qsizetype index) { pending.at(index).action(); }
};

// Goes straight to Qt's clipboard, past the class under test, as a copy from another program
// would. setMimeData() takes ownership of the data.
void copyElsewhere(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace

class TestClipboard : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }

    void copiedCodeIsMarkedSecret()
    {
        ManualTimers timers;
        const auto clipboard = Clipboard::system(timers.scheduler());
        clipboard->setText(QStringLiteral("123456"));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), QStringLiteral("123456"));
        QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
        QVERIFY(!data->hasHtml());
        QVERIFY(!data->hasImage());
        QCOMPARE(timers.pending.size(), 1);
        QCOMPARE(timers.pending.first().delay, std::chrono::milliseconds(30s));
    }

    void clearedAfterTheDelay_data()
    {
        QTest::addColumn<QString>("copiedSince");  // empty: nothing copied since
        QTest::addColumn<QString>("left");
        QTest::newRow("still our code") << QString() << QString();
        QTest::newRow("the user copied something else") << QStringLiteral("notes") << QStringLiteral("notes");
    }
    void clearedAfterTheDelay()
    {
        QFETCH(QString, copiedSince);
        QFETCH(QString, left);
        ManualTimers timers;
        const auto clipboard = Clipboard::system(timers.scheduler());
        clipboard->setText(QStringLiteral("654321"));
        if (!copiedSince.isEmpty())
            copyElsewhere(copiedSince);
        // Without this check, a copy that never happened would pass the "still our code" row,
        // since the clipboard is expected to end up empty.
        QCOMPARE(QGuiApplication::clipboard()->text(), copiedSince.isEmpty() ? QStringLiteral("654321") : copiedSince);
        timers.fire(0);
        QCOMPARE(QGuiApplication::clipboard()->text(), left);
    }

    void aNewerCopyKeepsItsOwnDeadline()
    {
        ManualTimers timers;
        const auto clipboard = Clipboard::system(timers.scheduler());
        clipboard->setText(QStringLiteral("111111"));
        clipboard->setText(QStringLiteral("111111"));  // the same code again, later
        QCOMPARE(timers.pending.size(), 2);
        // Both copies hold the same text, so comparing the text alone could not tell them apart:
        // the first deadline would clear the second copy too early.
        timers.fire(0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("111111"));
        timers.fire(1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void deadlineAfterTheClipboardWentAway()
    {
        ManualTimers timers;
        auto clipboard = Clipboard::system(timers.scheduler());
        clipboard->setText(QStringLiteral("222222"));
        clipboard.reset();
        // The stored action outlives the clipboard object, and the code stays where it is.
        timers.fire(0);  // must not touch what is gone
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("222222"));
    }
};

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
