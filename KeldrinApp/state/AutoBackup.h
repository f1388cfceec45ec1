#pragma once

#include "BackupWriter.h"

#include <KeldrinCore/AutoBackupSettings.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

class AppState;

// Keeps an encrypted backup of the list after every change that reached the vault: 3 s after the
// last of a burst, one backup of the whole list (BackupWriter, on the thread pool). A failure
// stays on show until a backup succeeds. Never runs while locked; never touches the list or the
// vault. Lives on the GUI thread.
class AutoBackup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppState owns the one instance")

    Q_PROPERTY(bool enabled READ enabled NOTIFY settingsChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY settingsChanged)
    Q_PROPERTY(int keep READ keep NOTIFY settingsChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool failing READ failing NOTIFY resultChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY resultChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY resultChanged)

public:
    static const QString failedPrefix;  // "自动备份失败："
    static const QString footerFailedText;  // "自动备份失败"
    static constexpr std::chrono::milliseconds quietTime{3000};

    explicit AutoBackup(AppState* state);

    const KeldrinCore::AutoBackupSettings::Values& settings() const { return m_settings; }
    // Stores the settings; a backup follows at once when they are on.
    void setSettings(const KeldrinCore::AutoBackupSettings::Values& values);
    bool enabled() const { return m_settings.enabled; }
    QString folder() const { return m_settings.folder; }
    int keep() const { return m_settings.keep; }

    bool running() const { return m_running; }
    bool failing() const { return !m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    QString bannerText() const { return failing() ? failedPrefix + m_problem : QString(); }
    // The time of the last verified backup.
    std::optional<QDateTime> lastBackup() const { return m_last; }
    // A backup waits for its quiet time, or runs.
    bool pending() const { return m_quiet.isActive() || m_running || m_again; }

    // The vault holds a new list: back it up once things are quiet.
    void noteWritten();
    // "立即备份" and "重试": now, without the quiet time (after the one running, if any).
    Q_INVOKABLE void backUpNow();
    // After unlocking: a change that reached the vault while a backup could not run is backed up.
    void unlocked();
    // Locking: nothing new starts. The one running goes on with its own copies of the accounts.
    void locked();
    // For quitting: the waiting backup runs now; waits until none runs or the deadline passes.
    bool finish(QDeadlineTimer deadline);

    // Where the settings say; the test of the writer is the writer's own.
    void setClockForTests(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    void settingsChanged();
    void runningChanged();
    void resultChanged();
    // Emitted on the GUI thread when a backup has ended, whatever its outcome.
    void finished(const BackupWriter::Outcome& outcome);

private:
    void start();
    void done(const BackupWriter::Outcome& outcome);
    void setRunning(bool running);

    AppState* m_state;
    KeldrinCore::AutoBackupSettings::Values m_settings;
    std::optional<QDateTime> m_last;
    QString m_problem;
    QTimer m_quiet;
    bool m_running = false;
    bool m_again = false;   // another change arrived while one ran
    bool m_missed = false;  // a change reached the vault while locked
    std::function<QDateTime()> m_clock = &QDateTime::currentDateTime;
};
