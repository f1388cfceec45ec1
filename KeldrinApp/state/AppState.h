#pragma once

#include "AccountListModel.h"
#include "AutoBackup.h"
#include "VaultWriter.h"

#include <KeldrinCore/Models.h>
#include <KeldrinCore/Vault.h>
#include "AuthPrompt.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace KeldrinCore {
class AuthContext;
}
namespace Platform {
class Clipboard;
}

// The one state object the application runs on: accounts, lock state, clock, search and the
// single write path. Confined to the GUI thread; background work hands its result back first.
class AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    // The alert's title: a merge that went through is no failure.
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasDeleteCandidate READ hasDeleteCandidate NOTIFY deleteCandidateChanged)
    Q_PROPERTY(QString deleteCandidateName READ deleteCandidateName NOTIFY deleteCandidateChanged)
    Q_PROPERTY(bool isImporting READ isImporting WRITE setImporting NOTIFY isImportingChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(double now READ nowUnixTime NOTIFY nowChanged)
    Q_PROPERTY(int accountCount READ accountCount NOTIFY accountsChanged)
    Q_PROPERTY(AccountListModel* filteredAccounts READ model CONSTANT)
    Q_PROPERTY(Platform::AuthPrompt* authPrompt READ authPrompt CONSTANT)
    Q_PROPERTY(bool touchIDAvailable READ touchIDAvailable CONSTANT)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(QString unlockProblem READ unlockProblem NOTIFY unlockProblemChanged)
    Q_PROPERTY(bool isExporting READ isExporting WRITE setExporting NOTIFY isExportingChanged)
    Q_PROPERTY(bool isConfiguringBackup READ isConfiguringBackup WRITE setConfiguringBackup
                   NOTIFY isConfiguringBackupChanged)
    Q_PROPERTY(QString backupReminder READ backupReminder NOTIFY lastBackupChanged)
    Q_PROPERTY(AutoBackup* autoBackup READ autoBackup CONSTANT)

public:
    using Clock = std::function<KeldrinCore::Date()>;
    static const QString unlockReason;          // "解锁 Keldrin 查看验证码"
    static const QString refusedWriteMessage;   // "未通过身份验证，改动未保存"
    static const QString mergedMessage;         // "已合并其他程序对密钥环的改动"
    static const QString readOnlyMessage;       // "此数据由更新版本的 Keldrin 写入，无法在此版本中修改"
    static const QString authUnavailableMessage;  // "无法验证身份：系统身份验证不可用"
    static const QString exportReason;          // "导出账号需要验证身份"
    static const QString autoBackupReason;      // "开启自动备份需要验证身份"
    // After a lock, when the closed layers' views are gone and their memory is scrubbed.
    static constexpr std::chrono::milliseconds lockScrubDelay{500};

    explicit AppState(std::unique_ptr<Platform::Clipboard> clipboard, Clock clock = &KeldrinCore::Date::now,
                      std::chrono::milliseconds tick = std::chrono::seconds(1), QObject* parent = nullptr);
    ~AppState() override;

    // The instance QML uses; the application registers the one it created.
    static void setInstance(AppState* state);
    static AppState* create(QQmlEngine*, QJSEngine*);
    static AppState* instance();

    const QList<KeldrinCore::Account>& accounts() const { return m_accounts; }
    bool locked() const { return m_locked; }
    bool busy() const { return m_busy; }
    QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    std::optional<QString> error() const { return m_errorMessage; }
    QString alertTitle() const;
    void setErrorMessage(const QString& message);
    void clearErrorMessage();
    std::optional<KeldrinCore::Account> deleteCandidate() const { return m_deleteCandidate; }
    void setDeleteCandidate(std::optional<KeldrinCore::Account> account);
    bool hasDeleteCandidate() const { return m_deleteCandidate.has_value(); }
    QString deleteCandidateName() const { return m_deleteCandidate ? m_deleteCandidate->displayName() : QString(); }
    // The import sheet is up; it cannot come up while locked, and locking takes it down.
    bool isImporting() const { return m_isImporting; }
    void setImporting(bool importing);
    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);
    KeldrinCore::Date now() const { return m_now; }
    double nowUnixTime() const { return m_now.unixTime(); }
    // How far apart the clock's ticks are: a second, unless a test speeds it up.
    std::chrono::milliseconds tickInterval() const { return m_tick; }
    // A fresh reading of the state's clock, for a code asked for between two ticks.
    KeldrinCore::Date readClock() const { return m_clock(); }
    // With no window to show it, the clock need not wake the process: stopped, it keeps its last
    // reading; started again, it reads the time at once and ticks on.
    void setClockRunning(bool running);
    bool clockRunning() const { return m_timer.isActive(); }
    // Until the next tick: just past the clock's next whole tick.
    std::chrono::milliseconds untilNextTick() const { return m_timer.intervalAsDuration(); }
    int accountCount() const { return int(m_accounts.size()); }
    AccountListModel* model() { return &m_model; }
    // The device-owner prompt the lock overlay shows; installed for authentication while this lives.
    Platform::AuthPrompt* authPrompt() { return &m_authPrompt; }

    // The accounts matching the search, in display order.
    QList<KeldrinCore::Account> filteredAccounts() const;

    // Whether a fingerprint reader with enrolled fingers answers; read once at start.
    bool touchIDAvailable() const { return m_touchIDAvailable; }
    // The vault was written by a newer version: codes show, the list may not change.
    bool readOnly() const { return m_readOnly; }

    // Waits, running events, until the running and the latest queued vault write are done, and
    // then the backup they call for, or the deadline passes; true when all are done. For
    // quitting: nothing is lost that can be saved.
    bool finishWrites(QDeadlineTimer deadline);
    // Why the last unlock could not even ask (the system cannot authenticate, with the
    // authentication system's own words on a second line), or why the keyring stayed locked (its
    // own unlock was cancelled or failed); empty otherwise.
    QString unlockProblem() const { return m_unlockProblem; }

    bool isExporting() const { return m_isExporting; }
    // The automatic backups' sheet is up; not while locked, and locking takes it down.
    bool isConfiguringBackup() const { return m_isConfiguringBackup; }
    void setConfiguringBackup(bool configuring);
    void setExporting(bool exporting);
    // Asks the device owner again; the export sheet opens only when they authenticate and the
    // app is still unlocked. A refusal or a cancel does nothing.
    Q_INVOKABLE void requestExport();
    // Asks the device owner again for `reason`; `answered` gets true only when they authenticate
    // and the app is still unlocked, false after a refusal, a cancel or a lock (or at once when a
    // question is already open). Not called once `context` is gone.
    void reauthenticate(const QString& reason, QObject* context, std::function<void(bool)> answered);
    AutoBackup* autoBackup() const { return m_autoBackup; }
    // "自动备份失败" while the automatic backups fail; else "上次备份：YYYY-MM-DD HH:MM" after an
    // automatic one, "上次备份：YYYY-MM-DD" after a later export, or "尚未备份".
    QString backupReminder() const;
    void noteBackup(QDate day);

    // Puts a code on the clipboard as plain text; ignored while locked.
    Q_INVOKABLE void copy(const QString& code);
    Q_INVOKABLE void unlock();
    Q_INVOKABLE void lock();

    // How many of `incoming` were new and added; 0 while locked.
    int add(const QList<KeldrinCore::Account>& incoming);
    void deleteAccount(const KeldrinCore::Account& account);
    Q_INVOKABLE void confirmDelete();
    void advance(const KeldrinCore::Account& account);
    // Offsets are rows of the filtered list; reorders only while no search is active.
    void move(const QList<int>& offsets, int destination);

    // QML-facing forms of the operations above, addressing accounts by id.
    Q_INVOKABLE void requestDelete(const QUuid& id);
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void advance(const QUuid& id);
    Q_INVOKABLE void moveRow(int from, int to);

signals:
    void lockedChanged();
    void busyChanged();
    void errorMessageChanged();
    void deleteCandidateChanged();
    void isImportingChanged();
    void searchQueryChanged();
    void nowChanged();
    void accountsChanged();
    void readOnlyChanged();
    void unlockProblemChanged();
    void isExportingChanged();
    void isConfiguringBackupChanged();
    void lastBackupChanged();
    // An import added accounts; the first of them is at this row of the list shown.
    void accountsAdded(int firstRow);

private:
    void tick();
    void scheduleTick();
    void setAccounts(QList<KeldrinCore::Account> accounts);
    void setBusy(bool busy);
    void setLocked(bool locked);
    void setReadOnly(bool readOnly);
    // False, with the reason shown, when the vault may not be changed.
    bool refuseChange();
    void setUnlockProblem(const QString& problem);
    void loadVault(std::shared_ptr<KeldrinCore::AuthContext> context);
    void finishUnlock(std::shared_ptr<KeldrinCore::AuthContext> context, const KeldrinCore::VaultLoadResult& result);
    void reloadAfterConflict(const QList<KeldrinCore::Account>& unsaved);
    void persist(QList<KeldrinCore::Account> accounts);
    void revert(const QList<KeldrinCore::Account>& accounts);
    void saveOrder(const QList<KeldrinCore::Account>& accounts);
    void refreshModel();

    std::unique_ptr<Platform::Clipboard> m_clipboard;
    Clock m_clock;

    QList<KeldrinCore::Account> m_accounts;
    bool m_locked = true;
    bool m_busy = false;
    std::optional<QString> m_errorMessage;
    std::optional<KeldrinCore::Account> m_deleteCandidate;
    bool m_isImporting = false;
    QString m_searchQuery;
    KeldrinCore::Date m_now;
    bool m_touchIDAvailable = false;
    bool m_readOnly = false;
    QString m_unlockProblem;
    bool m_isExporting = false;
    bool m_isConfiguringBackup = false;
    bool m_reauthenticating = false;
    quint64 m_locks = 0;  // how many times the app has locked: a late answer from before is void
    std::optional<QDate> m_lastBackup;

    QTimer m_timer;
    std::chrono::milliseconds m_tick;  // the clock ticks on whole multiples of this
    std::shared_ptr<KeldrinCore::AuthContext> m_authContext;
    VaultWriter m_writer;
    AccountListModel m_model;
    Platform::AuthPrompt m_authPrompt;
    AutoBackup* m_autoBackup;  // a child, built after everything it reads
};
