/*
 * Turns reports of vault writes into backup runs, at most one at a time. A report restarts the
 * quiet timer, whose timeout leads to start(); that hands copies of the accounts to the thread
 * pool, and done() takes the outcome back on the GUI thread. A request that comes during a run is
 * held in m_again and served by done(), while one that meets the lock is held in m_missed until
 * unlocked().
 */
#include "AutoBackup.h"

#include "AppState.h"

#include <QEventLoop>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace KeldrinCore;

const QString AutoBackup::failedPrefix = QStringLiteral("自动备份失败：");
const QString AutoBackup::footerFailedText = QStringLiteral("自动备份失败");

AutoBackup::AutoBackup(AppState* state) : QObject(state), m_state(state)
{
    m_settings = AutoBackupSettings::load();
    m_last = AutoBackupSettings::lastBackup();
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietTime);
    connect(&m_quiet, &QTimer::timeout, this, &AutoBackup::start);
}

void AutoBackup::setSettings(const AutoBackupSettings::Values& values)
{
    AutoBackupSettings::save(values);
    m_settings = AutoBackupSettings::load();
    emit settingsChanged();
    if (!m_settings.enabled) {
        m_quiet.stop();
        m_again = false;
        // Nothing more is expected of it: an old failure has nothing left to say.
        if (!m_problem.isEmpty()) {
            m_problem.clear();
            emit resultChanged();
        }
        return;
    }
    backUpNow();
}

void AutoBackup::noteWritten()
{
    if (!m_settings.enabled)
        return;
    if (m_state->locked()) {
        m_missed = true;
        return;
    }
    // Each change of a burst pushes the backup back; the one running is followed by another.
    m_quiet.start();
}

void AutoBackup::backUpNow()
{
    m_quiet.stop();
    if (m_running)
        m_again = true;
    else
        start();
}

void AutoBackup::unlocked()
{
    if (m_missed && m_settings.enabled)
        m_quiet.start();
    m_missed = false;
}

void AutoBackup::locked()
{
    // Read before the two lines below clear them: a waiting or follow-up backup becomes a missed
    // one, so unlocking starts its quiet time afresh.
    if (m_quiet.isActive() || m_again)
        m_missed = true;
    m_quiet.stop();
    m_again = false;
}

void AutoBackup::start()
{
    if (m_running) {
        m_again = true;
        return;
    }
    if (m_state->locked()) {
        m_missed = true;
        return;
    }
    // The copies are made here, on the GUI thread, because the job wipes its secrets when it ends
    // and must not share them with the live list.
    BackupWriter::Job job{BackupWriter::ownCopies(m_state->accounts()), m_settings.folder, m_settings.keep, m_clock()};
    setRunning(true);
    QtConcurrent::run(QThreadPool::globalInstance(), [job = std::move(job)]() mutable {
        return BackupWriter::run(std::move(job));
    }).then(this, [this](QFuture<BackupWriter::Outcome> future) {
        BackupWriter::Outcome outcome;
        // result() rethrows what the job threw. Without the catch, done() would not run, m_running
        // would stay true and later requests would only set m_again.
        try {
            outcome = future.result();
        } catch (...) {
            outcome.problem = BackupWriter::writeFailedText;
        }
        done(outcome);
    });
}

void AutoBackup::done(const BackupWriter::Outcome& outcome)
{
    if (outcome.problem.isEmpty()) {
        m_last = m_clock();
        AutoBackupSettings::saveLastBackup(*m_last);
        m_problem.clear();
    } else {
        m_problem = outcome.problem;
    }
    // Must come before start() below, which would otherwise see a run in progress and merely set
    // m_again once more.
    setRunning(false);
    emit resultChanged();
    emit finished(outcome);
    if (m_again) {
        m_again = false;
        start();
    }
}

void AutoBackup::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}

bool AutoBackup::finish(QDeadlineTimer deadline)
{
    if (m_quiet.isActive())
        backUpNow();
    if (!m_running)
        return true;
    QEventLoop loop;
    // Queued: a backup asked for while this one ran starts right after it ends.
    connect(this, &AutoBackup::runningChanged, &loop, [this, &loop] {
        if (!m_running)
            loop.quit();
    }, Qt::QueuedConnection);
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A deadline that is forever reports -1 ms remaining, which max() would turn into 0 and so an
    // immediate timeout; it gets no timer instead.
    if (!deadline.isForever())
        timeout.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    loop.exec();
    return !m_running;
}
