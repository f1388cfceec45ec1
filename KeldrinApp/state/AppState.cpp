#include "AppState.h"

#include "AccountFilter.h"
#include "AccountList.h"

#include <KeldrinCore/Biometrics.h>
#include <KeldrinCore/OrderStore.h>
#include <KeldrinCore/TOTP.h>
#include <KeldrinCore/Wipe.h>
#include <platform/Clipboard.h>
#include <platform/SystemLanguage.h>

#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

using namespace KeldrinCore;

const QString AppState::unlockReason = QStringLiteral("解锁 Keldrin 查看验证码");
const QString AppState::refusedWriteMessage = QStringLiteral("未通过身份验证，改动未保存");
const QString AppState::mergedMessage = QStringLiteral("已合并其他程序对密钥环的改动");
const QString AppState::readOnlyMessage = QStringLiteral("此数据由更新版本的 Keldrin 写入，无法在此版本中修改");
const QString AppState::authUnavailableMessage = QStringLiteral("无法验证身份：系统身份验证不可用");
const QString AppState::exportReason = QStringLiteral("导出账号需要验证身份");
const QString AppState::autoBackupReason = QStringLiteral("开启自动备份需要验证身份");

namespace {

AppState* s_instance = nullptr;

}  // namespace

AppState::AppState(std::unique_ptr<Platform::Clipboard> clipboard, Clock clock, std::chrono::milliseconds tick,
                   QObject* parent)
    : QObject(parent), m_clipboard(std::move(clipboard)), m_clock(std::move(clock)), m_now(m_clock()),
      m_tick(tick), m_autoBackup(new AutoBackup(this))
{
    m_model.setNow(m_now);
    m_touchIDAvailable = Biometrics::touchIDAvailable();
    // Before the first authentication: its prompts and messages come in Chinese.
    Platform::SystemLanguage::speakChinese();
    Biometrics::setPrompter(&m_authPrompt);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AppState::tick);
    scheduleTick();

    connect(&m_writer, &VaultWriter::failed, this, [this](const VaultError& error) {
        // Back to what the vault holds, kept in the order the user has arranged since.
        if (m_locked)
            saveOrder(AccountList::arrangedLike(m_writer.knownStored(), OrderStore::load()));
        else
            revert(AccountList::arrangedLike(m_writer.knownStored(), AccountList(m_accounts).ids()));
        setErrorMessage(error.isLocked() ? refusedWriteMessage : error.errorDescription());
    });
    connect(&m_writer, &VaultWriter::conflicted, this, &AppState::reloadAfterConflict);
    connect(&m_writer, &VaultWriter::merged, this, [this](const QList<Account>& latest) {
        if (m_locked)
            return;
        revert(latest);
        setErrorMessage(mergedMessage);
    });
    connect(&m_writer, &VaultWriter::written, m_autoBackup, &AutoBackup::noteWritten);
    connect(m_autoBackup, &AutoBackup::resultChanged, this, &AppState::lastBackupChanged);
}

AppState::~AppState()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void AppState::setInstance(AppState* state) { s_instance = state; }

AppState* AppState::instance() { return s_instance; }

AppState* AppState::create(QQmlEngine*, QJSEngine*)
{
    Q_ASSERT(s_instance);
    QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

void AppState::tick()
{
    // A fresh reading each time, not the timer's scheduled time.
    m_now = m_clock();
    // The rings learn of the new second before the codes and countdowns change in it.
    emit nowChanged();
    m_model.setNow(m_now);
    scheduleTick();
}

void AppState::setClockRunning(bool running)
{
    if (running == m_timer.isActive())
        return;
    if (running)
        tick();
    else
        m_timer.stop();
}

void AppState::scheduleTick()
{
    // Just after the next whole tick of the clock, so a new code and the countdown's next number
    // show when they begin rather than up to a second late.
    const qint64 period = std::max<qint64>(1, m_tick.count());
    const double ms = m_now.unixTime() * 1000;
    const qint64 intoPeriod = std::isfinite(ms) ? qint64(std::fmod(ms, double(period))) : 0;
    m_timer.start(std::chrono::milliseconds(period - std::clamp<qint64>(intoPeriod, 0, period - 1) + 2));
}

QString AppState::alertTitle() const
{
    return m_errorMessage == mergedMessage ? QStringLiteral("提示") : QStringLiteral("出错了");
}

void AppState::setErrorMessage(const QString& message)
{
    std::optional<QString> value = message.isEmpty() ? std::nullopt : std::optional(message);
    if (value == m_errorMessage)
        return;
    m_errorMessage = std::move(value);
    emit errorMessageChanged();
}

void AppState::clearErrorMessage() { setErrorMessage(QString()); }

void AppState::setDeleteCandidate(std::optional<Account> account)
{
    m_deleteCandidate = std::move(account);
    emit deleteCandidateChanged();
}

void AppState::setImporting(bool importing)
{
    if (m_isImporting == importing || (importing && m_locked))
        return;
    m_isImporting = importing;
    emit isImportingChanged();
}

void AppState::setExporting(bool exporting)
{
    if (m_isExporting == exporting || (exporting && m_locked))
        return;
    m_isExporting = exporting;
    emit isExportingChanged();
}

void AppState::setConfiguringBackup(bool configuring)
{
    if (m_isConfiguringBackup == configuring || (configuring && m_locked))
        return;
    m_isConfiguringBackup = configuring;
    emit isConfiguringBackupChanged();
}

void AppState::requestExport()
{
    if (m_isExporting)
        return;
    reauthenticate(exportReason, this, [this](bool authenticated) {
        if (authenticated)
            setExporting(true);
    });
}

void AppState::reauthenticate(const QString& reason, QObject* context, std::function<void(bool)> answered)
{
    if (m_locked || m_reauthenticating) {
        answered(false);
        return;
    }
    m_reauthenticating = true;
    const quint64 locks = m_locks;
    QPointer<QObject> guard(context);
    Biometrics::evaluate(Biometrics::makeContext(reason), reason)
        .then(this, [this, locks, guard, answered = std::move(answered)](QFuture<AuthResult> done) {
            m_reauthenticating = false;
            AuthResult result;
            try {
                result = done.result();
            } catch (...) {
            }
            if (guard)
                answered(result.status == AuthResult::Status::authenticated && !m_locked && locks == m_locks);
        });
}

QString AppState::backupReminder() const
{
    if (m_autoBackup->failing())
        return AutoBackup::footerFailedText;
    const std::optional<QDateTime> automatic = m_autoBackup->lastBackup();
    if (automatic && (!m_lastBackup || automatic->date() >= *m_lastBackup))
        return QStringLiteral("上次备份：") + automatic->toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return m_lastBackup ? QStringLiteral("上次备份：") + m_lastBackup->toString(Qt::ISODate) : QStringLiteral("尚未备份");
}

void AppState::noteBackup(QDate day)
{
    OrderStore::saveLastBackup(day);
    m_lastBackup = day;
    emit lastBackupChanged();
}

void AppState::setSearchQuery(const QString& query)
{
    if (m_searchQuery == query)
        return;
    m_searchQuery = query;
    emit searchQueryChanged();
    refreshModel();
}

void AppState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void AppState::setLocked(bool locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    emit lockedChanged();
}

void AppState::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    emit readOnlyChanged();
}

bool AppState::refuseChange()
{
    if (m_locked)
        return true;
    if (m_readOnly) {
        setErrorMessage(readOnlyMessage);
        return true;
    }
    return false;
}

bool AppState::finishWrites(QDeadlineTimer deadline)
{
    return m_writer.waitUntilIdle(deadline) && m_autoBackup->finish(deadline);
}

void AppState::setAccounts(QList<Account> accounts)
{
    m_accounts = std::move(accounts);
    emit accountsChanged();
    refreshModel();
}

void AppState::refreshModel() { m_model.setAccounts(filteredAccounts()); }

QList<Account> AppState::filteredAccounts() const
{
    return filterAccounts(m_accounts, m_searchQuery);
}

void AppState::copy(const QString& code)
{
    if (m_locked || code.isEmpty())
        return;
    m_clipboard->setText(code);
}

void AppState::unlock()
{
    if (!m_locked || m_busy)
        return;
    setBusy(true);
    clearErrorMessage();
    setUnlockProblem(QString());
    auto context = Biometrics::makeContext(unlockReason);

    // Fails closed: the vault opens without a prompt only when PAM itself lets the user in
    // without asking; a PAM that cannot start or errors keeps it locked.
    Biometrics::evaluate(context, unlockReason).then(this, [this, context](QFuture<AuthResult> done) {
        AuthResult result;
        try {
            result = done.result();
        } catch (...) {
        }
        if (result.status != AuthResult::Status::authenticated) {
            // Our own line; the system's words only where it speaks the interface's language.
            if (result.status == AuthResult::Status::unavailable)
                setUnlockProblem(!Platform::SystemLanguage::isChinese(result.detail)
                                     ? authUnavailableMessage
                                     : authUnavailableMessage + QLatin1Char('\n') + result.detail);
            setBusy(false);
            return;
        }
        loadVault(context);
    });
}

void AppState::setUnlockProblem(const QString& problem)
{
    if (m_unlockProblem == problem)
        return;
    m_unlockProblem = problem;
    emit unlockProblemChanged();
}

void AppState::loadVault(std::shared_ptr<AuthContext> context)
{
    // A write from before the last lock may still be on its way: read after it.
    if (m_writer.isBusy()) {
        connect(&m_writer, &VaultWriter::idle, this, [this, context] { loadVault(context); },
                Qt::SingleShotConnection);
        return;
    }
    Vault::loadAsync(nullptr).then(this, [this, context](QFuture<VaultLoadResult> done) {
        try {
            finishUnlock(context, done.result());
            return;
        } catch (const VaultError& error) {
            // The keyring's own unlock was cancelled or failed: said under the button, which tries again.
            if (error.isLocked())
                setUnlockProblem(error.errorDescription());
            else
                setErrorMessage(error.errorDescription());
        } catch (...) {
            setErrorMessage(VaultError(VaultError::osStatus, VaultError::statusInternal).errorDescription());
        }
        setBusy(false);
    });
}

void AppState::finishUnlock(std::shared_ptr<AuthContext> context, const VaultLoadResult& result)
{
    m_authContext = std::move(context);
    QList<Account> ordered = AccountList::applyOrder(result.accounts, OrderStore::load());
    // Read with the order it is kept beside; it shows only while unlocked.
    m_lastBackup = OrderStore::lastBackup();
    emit lastBackupChanged();
    m_writer.setKnownStored(ordered);
    m_writer.setItemFound(result.itemFound);
    setAccounts(std::move(ordered));
    setReadOnly(result.readOnly);
    setLocked(false);
    m_autoBackup->unlocked();
    if (result.needsReown && !result.readOnly)
        m_writer.reown(result.accounts);  // stored order, through the same queue as later changes
    setBusy(false);
}

void AppState::reloadAfterConflict(const QList<Account>& unsaved)
{
    // The keyring holds accounts this session has not seen: show them, then add what was asked for.
    Vault::loadAsync(nullptr).then(this, [this, unsaved](QFuture<VaultLoadResult> done) {
        if (m_locked)
            return;
        try {
            const VaultLoadResult result = done.result();
            QList<Account> ordered = AccountList::applyOrder(result.accounts, OrderStore::load());
            m_writer.setKnownStored(ordered);
            m_writer.setItemFound(result.itemFound);
            setReadOnly(result.readOnly);
            setAccounts(ordered);
            setErrorMessage(VaultError(VaultError::conflict).errorDescription());
            AccountList list(ordered);
            if (!result.readOnly && list.add(unsaved) > 0)
                persist(list.accounts());
            else
                saveOrder(ordered);
            return;
        } catch (const VaultError& error) {
            setUnlockProblem(error.errorDescription());
        } catch (...) {
            setUnlockProblem(VaultError(VaultError::osStatus, VaultError::statusInternal).errorDescription());
        }
        // What the keyring holds cannot be shown now; an empty list must not stand in for it.
        lock();
    });
}

void AppState::lock()
{
    m_authContext.reset();
    // Every copy of the list shares these buffers: the model's, the filtered ones, the writer's.
    QList<Account> dropped = m_accounts;
    if (m_deleteCandidate)
        dropped.append(*m_deleteCandidate);
    setDeleteCandidate(std::nullopt);
    setAccounts({});
    setLocked(true);
    m_autoBackup->locked();
    // An import finished after locking would otherwise write an empty list plus its accounts.
    setImporting(false);
    // The export sheet goes with everything it showed; a prompt asking for it is answered no.
    ++m_locks;
    setExporting(false);
    setConfiguringBackup(false);
    if (m_reauthenticating)
        m_authPrompt.cancel();

    // Whatever layer was up closes with the lock; its alert has nothing left to say.
    clearErrorMessage();

    auto scrub = [this, dropped = std::move(dropped)]() mutable {
        wipeSecrets(dropped);
        m_writer.forget();
        // Idle pool threads end, so their allocator caches are released and overwritten.
        QThreadPool::globalInstance()->waitForDone(200);
        scrubFreedMemory();
    };
    // The views of the closed layers are deleted later, and the script engine still holds the
    // texts their fields and calls passed around: once both are gone, their memory is scrubbed.
    QTimer::singleShot(lockScrubDelay, this, [this] {
        if (QJSEngine* engine = qjsEngine(this))
            engine->collectGarbage();
        QThreadPool::globalInstance()->waitForDone(200);
        scrubFreedMemory();
    });
    // A running write still reads the shared buffers: wipe once it is done.
    if (m_writer.isBusy())
        connect(&m_writer, &VaultWriter::idle, this, std::move(scrub), Qt::SingleShotConnection);
    else
        scrub();
}

void AppState::saveOrder(const QList<Account>& accounts)
{
    OrderStore::save(AccountList(accounts).ids());
}

void AppState::persist(QList<Account> accounts)
{
    setAccounts(accounts);
    saveOrder(accounts);
    m_writer.save(std::move(accounts), m_authContext);
}

void AppState::revert(const QList<Account>& accounts)
{
    setAccounts(accounts);
    saveOrder(accounts);
}

int AppState::add(const QList<Account>& incoming)
{
    // The import sheet says why in its own banner.
    if (m_locked || m_readOnly)
        return 0;
    AccountList list(m_accounts);
    const qsizetype shownBefore = m_searchQuery.isEmpty() ? 0 : filteredAccounts().size();
    const int added = list.add(incoming);
    if (added > 0)
        persist(list.accounts());
    // An account that came in while the search hides it is shown: the search goes.
    if (added > 0 && !m_searchQuery.isEmpty() && filteredAccounts().size() - shownBefore < added)
        setSearchQuery(QString());
    if (added > 0) {
        const QUuid first = list.accounts().at(list.accounts().size() - added).id;
        const QList<Account> shown = filteredAccounts();
        const auto at = std::find_if(shown.cbegin(), shown.cend(), [&first](const Account& a) { return a.id == first; });
        if (at != shown.cend())
            emit accountsAdded(int(at - shown.cbegin()));
    }
    return added;
}

void AppState::deleteAccount(const Account& account)
{
    if (refuseChange())
        return;
    AccountList list(m_accounts);
    list.remove(account.id);
    persist(list.accounts());
}

void AppState::confirmDelete()
{
    if (!m_deleteCandidate)
        return;
    const Account account = *m_deleteCandidate;
    setDeleteCandidate(std::nullopt);
    deleteAccount(account);
}

void AppState::advance(const Account& account)
{
    if (refuseChange())
        return;
    AccountList list(m_accounts);
    const std::optional<Account> advanced = list.advance(account.id);
    if (!advanced)
        return;
    persist(list.accounts());
    m_clipboard->setText(TOTP::generate(*advanced, m_clock()).code);
}

void AppState::move(const QList<int>& offsets, int destination)
{
    AccountList list(filteredAccounts());
    if (!list.move(offsets, destination) || !m_searchQuery.isEmpty() || m_locked)
        return;
    // A revert of a write still on its way returns to this arrangement too.
    m_writer.setKnownStored(AccountList::arrangedLike(m_writer.knownStored(), list.ids()));
    setAccounts(list.accounts());
    saveOrder(list.accounts());
}

void AppState::requestDelete(const QUuid& id)
{
    if (refuseChange())
        return;
    for (const Account& account : m_accounts) {
        if (account.id == id) {
            setDeleteCandidate(account);
            return;
        }
    }
}

void AppState::cancelDelete() { setDeleteCandidate(std::nullopt); }

void AppState::advance(const QUuid& id)
{
    Account key;
    key.id = id;
    advance(key);
}

void AppState::moveRow(int from, int to)
{
    // `to` is where the row ends up; list-move destinations count the slot before the move.
    move({from}, to > from ? to + 1 : to);
}
