#include "VaultWriter.h"

#include <KeldrinCore/Vault.h>
#include <KeldrinCore/VaultMerge.h>
#include <KeldrinCore/Wipe.h>

#include <QEventLoop>
#include <QFuture>
#include <QTimer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace KeldrinCore;

void VaultWriter::save(QList<Account> accounts, std::shared_ptr<AuthContext> context)
{
    enqueue(Job{std::move(accounts), std::move(context), false});
}

void VaultWriter::reown(QList<Account> accounts)
{
    enqueue(Job{std::move(accounts), nullptr, true});
}

void VaultWriter::forget()
{
    Q_ASSERT(!isBusy());
    wipeSecrets(m_knownStored);
}

void VaultWriter::enqueue(Job job)
{
    m_pending = std::move(job);
    if (!m_running)
        runNext();
}

void VaultWriter::runNext()
{
    if (!m_pending) {
        emit idle();
        return;
    }
    Job job = std::move(*m_pending);
    m_pending.reset();
    m_running = true;

    // Finishes the job with whatever error the write ended in.
    auto failure = [this, job](auto&& attempt) {
        try {
            attempt();
        } catch (const VaultError& error) {
            finish(job, error);
        } catch (...) {
            finish(job, VaultError(VaultError::osStatus, VaultError::statusInternal));
        }
    };
    // Over what the last load or write left: another writer's changes since are merged, not lost.
    if (!job.reown && m_itemFound) {
        Vault::saveAsync(job.accounts, m_knownStored, job.context)
            .then(this, [this, job, failure](QFuture<VaultSaveResult> done) {
                failure([&] { finish(job, std::nullopt, done.result()); });
            });
        return;
    }
    QFuture<void> write = job.reown
        ? QtConcurrent::run(QThreadPool::globalInstance(), [accounts = job.accounts] { Vault::reown(accounts); })
        : Vault::saveAsync(job.accounts, job.context, Vault::LastLoad::foundNothing);
    write.then(this, [this, job, failure](QFuture<void> done) {
        failure([&] {
            done.waitForFinished();
            finish(job, std::nullopt);
        });
    });
}

void VaultWriter::finish(const Job& job, const std::optional<VaultError>& error, std::optional<VaultSaveResult> saved)
{
    m_running = false;
    if (error && error->kind() == VaultError::conflict) {
        // Every later list builds on the same unseen state: none of them may be written either.
        QList<Account> unsaved = m_pending ? m_pending->accounts : job.accounts;
        m_pending.reset();
        emit conflicted(unsaved);
        runNext();
        return;
    }
    if (!error) {
        m_knownStored = saved ? saved->accounts : job.accounts;
        m_itemFound = true;
        if (!job.reown)
            emit written();
        if (saved && saved->merged) {
            // A queued list was made from ours alone: it takes their changes too.
            if (m_pending)
                m_pending->accounts = Vault::merge(job.accounts, m_pending->accounts, m_knownStored);
            emit merged(m_pending ? m_pending->accounts : m_knownStored);
        }
    }
    // A newer list is queued: its write decides what is stored, so an older failure is moot.
    else if (!m_pending)
        emit failed(*error);
    runNext();
}

bool VaultWriter::waitUntilIdle(QDeadlineTimer deadline)
{
    if (!isBusy())
        return true;
    QEventLoop loop;
    connect(this, &VaultWriter::idle, &loop, &QEventLoop::quit);
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With a deadline of forever the timer never starts, and only idle() ends the loop.
    if (!deadline.isForever())
        timeout.start(std::chrono::milliseconds(deadline.remainingTime()));
    loop.exec();
    // The loop also ends on the timeout, so the state is asked again.
    return !isBusy();
}
