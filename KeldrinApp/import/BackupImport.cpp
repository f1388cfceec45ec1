/*
 * Leads a backup from a file or raw bytes through detection, an optional password and a preview to
 * the accounts that take() hands over. Opening resets the previous import and passes work to
 * start(); the worker fills an Outcome without touching this object, and finish() turns it into
 * the next stage on this object's thread. Sealed bytes wait in m_sealed, so unlock() can be tried
 * repeatedly. reset() raises m_generation, which marks results still under way as stale: their
 * accounts are wiped instead of shown.
 */
#include "BackupImport.h"

#include <KeldrinCore/Wipe.h>

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace KeldrinCore;

const QString BackupImport::unsupportedText = QStringLiteral("无法识别此文件的格式");
const QString BackupImport::damagedText = QStringLiteral("备份文件已损坏，无法读取");
const QString BackupImport::tooLargeText =
    QStringLiteral("文件超过 %1 MB，不是可以读取的备份").arg(Backup::maxFileSizeMiB);
const QString BackupImport::unreadableText = QStringLiteral("无法读取此文件");
const QString BackupImport::presentNote = QStringLiteral("已存在");

// What a worker sends back. finish() looks at wrongPassword first, then problem, then sealed, and
// takes what remains as contents. unlock() leaves format empty, so the one found on opening stays.
struct BackupImport::Outcome {
    std::optional<BackupContents> contents;
    std::optional<BackupFormat> format;
    QByteArray sealed;     // the file, when it needs its password
    QString problem;       // the message, when nothing came of it
    bool wrongPassword = false;
};

namespace {

// A backup's bytes: in the sheet's words why not, or how it reads without a password.
BackupImport::Outcome examine(QByteArray data)
{
    BackupImport::Outcome outcome;
    try {
        outcome.format = Backup::detect(data);
        // Thrown so that an unknown format takes the same path to a message as a failure while
        // reading.
        if (!outcome.format)
            throw ImportError(ImportError::unsupported);
        if (Backup::isEncrypted(data)) {
            // Moved out and returned before the wipe below, since unlock() still needs these
            // bytes.
            outcome.sealed = std::move(data);
            return outcome;
        }
        outcome.contents = Backup::read(data);
    } catch (const ImportError& error) {
        // Every other kind of error reads as a damaged file.
        outcome.problem = error.kind() == ImportError::unsupported ? BackupImport::unsupportedText
                                                                   : BackupImport::damagedText;
    }
    // Reached after success and failure alike: the file was not encrypted, so its bytes hold the
    // accounts in the clear.
    wipe(data);
    return outcome;
}

}  // namespace

BackupImport::BackupImport(QObject* parent) : QObject(parent) {}

BackupImport::~BackupImport()
{
    reset();
}

QString BackupImport::formatName() const
{
    return m_format ? Backup::formatName(*m_format) : QString();
}

QString BackupImport::formatsText()
{
    QStringList apps;
    QStringList others;
    for (const BackupFormatInfo& format : Backup::formats())
        (format.appBackup ? apps : others).append(format.name);
    return QStringLiteral("支持 %1 的备份和 %2列表").arg(apps.join(QStringLiteral("、")), others.join(QStringLiteral("、")));
}

QStringList BackupImport::names() const
{
    QStringList names;
    if (m_contents) {
        for (const Account& account : m_contents->accounts)
            names.append(account.displayName());
    }
    return names;
}

QStringList BackupImport::notes() const
{
    QStringList notes;
    // New accounts get an empty string, so that the notes line up with names() by index.
    for (const bool present : m_present)
        notes.append(present ? presentNote : QString());
    return notes;
}

int BackupImport::newCount() const
{
    return int(m_present.count(false));
}

void BackupImport::notePresence()
{
    m_present.clear();
    if (!m_contents)
        return;
    // Without a presence check every account counts as new.
    for (const Account& account : std::as_const(m_contents->accounts))
        m_present.append(m_presence && m_presence(account));
}

bool BackupImport::isBackup(const QByteArray& data)
{
    return Backup::detect(data).has_value();
}

void BackupImport::reset()
{
    // With a first open at generation 1, a second one raises it to 2, and the first result no
    // longer matches.
    ++m_generation;  // whatever is still running for the last file is not wanted
    // Wiped before the reset below, which would only free the memory. Nothing here touches m_stage
    // or emits a signal, so the destructor can call this too and other callers set the stage
    // themselves.
    if (m_contents)
        wipeSecrets(m_contents->accounts);
    m_contents.reset();
    m_present.clear();
    m_format.reset();
    m_sealed.clear();
    m_fileName.clear();
}

void BackupImport::setStage(Stage stage)
{
    m_stage = stage;
    emit changed();
}

void BackupImport::open(const QUrl& file)
{
    reset();
    emit problem(QString());
    // Set after reset(), which clears it.
    m_fileName = QFileInfo(file.toLocalFile()).fileName();
    if (!file.isLocalFile()) {
        setStage(Idle);
        emit problem(unreadableText);
        return;
    }
    setStage(Reading);
    const QString path = file.toLocalFile();
    // Captures the path alone, so the worker uses no member that the GUI thread may change.
    start([path] {
        Outcome outcome;
        QFile source(path);
        // Refuses an oversized file before any of it is read into memory.
        if (source.size() > Backup::maxFileSize) {
            outcome.problem = tooLargeText;
            return outcome;
        }
        if (!source.open(QIODevice::ReadOnly)) {
            outcome.problem = unreadableText;
            return outcome;
        }
        // A pipe or device reports no size: read no more than the limit allows.
        QByteArray data = source.read(Backup::maxFileSize + 1);
        // The one extra byte requested tells a file exactly at the limit, which passes, from a
        // longer one.
        if (data.size() > Backup::maxFileSize) {
            wipe(data);
            outcome.problem = tooLargeText;
            return outcome;
        }
        return examine(std::move(data));
    });
}

void BackupImport::openData(QByteArray data, const QString& fileName)
{
    reset();
    emit problem(QString());
    m_fileName = fileName;
    setStage(Reading);
    start([data = std::move(data)]() mutable { return examine(std::move(data)); });
}

void BackupImport::unlock(QString password)
{
    if (m_stage != NeedsPassword || m_sealed.isEmpty()) {
        release(password);
        return;
    }
    // Only asks again: the stage stays NeedsPassword and no worker starts.
    if (password.isEmpty()) {
        emit problem(ImportError(ImportError::passwordRequired).errorDescription());
        return;
    }
    emit problem(QString());
    setStage(Decrypting);
    // The worker gets a copy; m_sealed must survive a wrong password for the next attempt.
    const QByteArray sealed = m_sealed;
    start([sealed, password]() mutable {
        Outcome outcome;
        try {
            outcome.contents = Backup::read(sealed, password);
        } catch (const ImportError& error) {
            // A password was given, so a reader that still asks for one is reported as having been
            // given a wrong one.
            if (error.kind() == ImportError::passwordRequired) {
                outcome.wrongPassword = true;
                outcome.problem = ImportError(ImportError::wrongPassword).errorDescription();
            } else if (error.kind() == ImportError::wrongPassword || error.kind() == ImportError::wrongPasswordOrDamaged) {
                // Asked again, in the words that fit: some files cannot tell a wrong password from damage.
                outcome.wrongPassword = true;
                outcome.problem = error.errorDescription();
            } else {
                // These errors leave wrongPassword false, so finish() drops the file instead of
                // asking again.
                outcome.problem = error.kind() == ImportError::unsupported ? unsupportedText : damagedText;
            }
        }
        release(password);
        return outcome;
    });
    // The last holder wipes: this copy or the worker's.
    release(password);
}

void BackupImport::start(std::function<Outcome()> work)
{
    // Counts stale work as well, so settled() comes only when no worker's result is outstanding.
    ++m_running;
    const quint64 generation = m_generation;
    QtConcurrent::run(QThreadPool::globalInstance(),
                      [work = std::move(work)] {
                          Outcome outcome = work();
                          // Keys and plaintext passed through this thread's frames and its cache
                          // of freed blocks.
                          scrubStack();
                          scrubFreedMemory();
                          return outcome;
                      })
        .then(this, [this, generation](Outcome outcome) {
            // A quick worker may be done before the continuation is attached, which then runs
            // inside the caller: come back through the event loop so that a step never ends
            // before the call that began it has returned.
            QMetaObject::invokeMethod(
                this,
                [this, generation, outcome = std::move(outcome)]() mutable {
                    // Equal only if no reset() has happened since the work began.
                    if (generation == m_generation)
                        finish(std::move(outcome));
                    else if (outcome.contents)
                        wipeSecrets(outcome.contents->accounts);
                    // Counted down after finish(), so that the new stage is set before settled()
                    // goes out.
                    if (--m_running == 0)
                        emit settled();
                },
                Qt::QueuedConnection);
        });
}

void BackupImport::finish(Outcome outcome)
{
    if (outcome.format)
        m_format = outcome.format;
    // Must come before the check of problem, which is filled here too: that branch resets and
    // would drop the sealed bytes needed for another attempt.
    if (outcome.wrongPassword) {
        setStage(NeedsPassword);
        emit problem(outcome.problem);
        emit passwordRejected();
        return;
    }
    if (!outcome.problem.isEmpty()) {
        // reset() also clears the format set above and the file name.
        reset();
        setStage(Idle);
        emit problem(outcome.problem);
        return;
    }
    if (!outcome.sealed.isEmpty()) {
        m_sealed = std::move(outcome.sealed);
        setStage(NeedsPassword);
        return;
    }
    // Once the contents are readable, no further password attempt needs the sealed bytes.
    m_sealed.clear();
    m_contents = std::move(outcome.contents);
    // Before setStage(), so that whoever reacts to changed() finds the notes already matching the
    // accounts.
    notePresence();
    setStage(Preview);
}

QList<Account> BackupImport::take(int* present)
{
    QList<Account> accounts;
    QList<Account> held;
    // Asked again: the list may have changed while the preview showed.
    notePresence();
    if (m_contents) {
        // The index fits both lists because notePresence() has just rebuilt m_present from these
        // accounts. Moving leaves no second copy of the secrets in m_contents.
        for (qsizetype i = 0; i < m_contents->accounts.size(); ++i)
            (m_present.at(i) ? held : accounts).append(std::move(m_contents->accounts[i]));
    }
    m_present.clear();
    if (present)
        *present = int(held.size());
    wipeSecrets(held);  // only this tab had them
    m_contents.reset();
    m_format.reset();
    m_sealed.clear();
    m_fileName.clear();
    // Last, so that handlers of changed() see the import already emptied.
    setStage(Idle);
    return accounts;
}
