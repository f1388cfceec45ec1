/*
 * Edits a copy of the automatic backup settings and writes it back only when apply() succeeds.
 * apply() checks the input, asks the owner again if a new password is to be stored, and passes on
 * to store(), which does the keyring work on a pool thread. finishStore() then runs on this
 * object's thread and saves the settings if the keyring step gave no error. m_wasEnabled remembers
 * the stored on/off state, against which the edited one is compared.
 */
#include "AutoBackupSession.h"

#include "ExportSession.h"
#include <state/AppState.h>

#include <KeldrinCore/AutoBackupSettings.h>
#include <KeldrinCore/BackupPassword.h>
#include <KeldrinCore/VaultError.h>
#include <KeldrinCore/Wipe.h>

#include <QDir>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

using namespace KeldrinCore;

const QString AutoBackupSession::savedText = QStringLiteral("设置已保存");
const QString AutoBackupSession::noFolderText = QStringLiteral("请选择备份文件夹");
const QString AutoBackupSession::storeFailedText = QStringLiteral("无法把备份密码存入钥匙环：");

AutoBackupSession::AutoBackupSession(QObject* parent) : QObject(parent)
{
    // A portal choice passes the same checks as a folder set from QML; an empty list changes
    // nothing.
    connect(&m_portal, &Platform::PortalFileChooser::chosen, this, [this](const QList<QUrl>& folders) {
        if (!folders.isEmpty())
            setFolderUrl(folders.first());
    });
    connect(&m_portal, &Platform::PortalFileChooser::unavailable, this, &AutoBackupSession::fallbackNeeded);
}

AppState* AutoBackupSession::state() const
{
    return m_state;
}

void AutoBackupSession::setState(AppState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (state) {
        // Copies the stored values, so edits stay here until finishStore(). Setting a null state
        // leaves the edited values as they are.
        const AutoBackupSettings::Values& values = state->autoBackup()->settings();
        m_enabled = m_wasEnabled = values.enabled;
        m_folder = values.folder;
        m_keep = values.keep;
        emit editedChanged();
    }
    emit stateChanged();
}

void AutoBackupSession::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // The banner spoke of the settings before this edit.
    setBanner({}, {});
    emit editedChanged();
}

QString AutoBackupSession::shownFolder() const
{
    return m_folder.isEmpty() ? QStringLiteral("未选择") : ExportSession::shownPath(m_folder);
}

void AutoBackupSession::setKeep(int keep)
{
    // Clamped before the comparison, so a value beyond the limit emits nothing when the limit is
    // already set.
    keep = std::clamp(keep, minKeep(), maxKeep());
    if (m_keep == keep)
        return;
    m_keep = keep;
    emit editedChanged();
}

bool AutoBackupSession::passwordNeeded() const
{
    // Stored off and edited on gives true; it turns false again when the switch goes back, or once
    // finishStore() has saved.
    return m_enabled && !m_wasEnabled;
}

int AutoBackupSession::minKeep()
{
    return AutoBackupSettings::minKeep;
}

int AutoBackupSession::maxKeep()
{
    return AutoBackupSettings::maxKeep;
}

QString AutoBackupSession::passwordHint()
{
    return ExportSession::passwordHintText;
}

QString AutoBackupSession::mismatchText()
{
    return ExportSession::mismatchText;
}

QString AutoBackupSession::problem(const QString& password, const QString& repeat) const
{
    // The order decides which message shows: switched off needs no checks, then the folder, then
    // the password. Two empty entries pass only if backups were already on, since a password is
    // then kept.
    if (!m_enabled)
        return {};
    if (m_folder.isEmpty())
        return noFolderText;
    if (password.isEmpty() && repeat.isEmpty() && !passwordNeeded())
        return {};
    return ExportSession::passwordProblem(password, repeat);
}

void AutoBackupSession::setFolderUrl(const QUrl& folder)
{
    if (!folder.isLocalFile())
        return;
    // Cleaning first lets two spellings of one folder compare equal: "/a/b/../c/" becomes "/a/c".
    const QString path = QDir::cleanPath(folder.toLocalFile());
    if (!QDir::isAbsolutePath(path) || path == m_folder)
        return;
    m_folder = path;
    setBanner({}, {});
    emit editedChanged();
}

QUrl AutoBackupSession::folderUrl() const
{
    // With no folder chosen yet, the home folder is given as a starting point.
    return QUrl::fromLocalFile(m_folder.isEmpty() ? QDir::homePath() : m_folder);
}

void AutoBackupSession::chooseFolder(QWindow* window)
{
    if (m_portal.isOpen())
        return;
    m_portal.openFolder(window, QStringLiteral("选择备份文件夹"), QStringLiteral("选择"), m_folder);
}

void AutoBackupSession::apply(QString password, QString repeat)
{
    release(repeat);
    if (!m_state || m_state->locked() || m_working) {
        release(password);
        return;
    }
    // Passing the password twice tests the folder and the length only; a differing repeat shows up
    // in problem() called with both entries.
    if (const QString why = problem(password, password); !why.isEmpty()) {
        release(password);
        setBanner(why, {});
        return;
    }
    const bool newPassword = m_enabled && !password.isEmpty();
    // Switching off, or changing just the folder or count of backups that were on, needs no new
    // password and goes on without asking the owner. What remains below is a new password.
    if (!m_enabled || (!newPassword && m_wasEnabled)) {
        release(password);
        store(QString(), false);
        return;
    }
    // The password waits in one buffer of ours for the owner's answer, and goes with a no.
    auto held = std::make_shared<QString>(std::move(password));
    m_state->reauthenticate(AppState::autoBackupReason, this, [this, held](bool authenticated) {
        if (authenticated)
            store(std::move(*held), true);
        else
            release(*held);
    });
}

void AutoBackupSession::store(QString password, bool newPassword)
{
    // Copied here so that the worker reads no member of this object.
    const bool enabled = m_enabled;
    setWorking(true);
    setBanner({}, {});
    QtConcurrent::run(QThreadPool::globalInstance(), [password = std::move(password), newPassword, enabled]() mutable {
        QString error;
        try {
            // A new password is stored and switching off removes the old one; otherwise the
            // keyring is left alone and an empty error leads straight to saving the settings.
            if (newPassword)
                BackupPassword::store(password);
            else if (!enabled)
                BackupPassword::remove();
        } catch (const VaultError& failure) {
            error = failure.errorDescription();
        }
        // Reached after a VaultError too, as that is caught above.
        wipe(password);
        scrubStack();
        return error;
    }).then(this, [this](QFuture<QString> done) {
        QString error;
        // result() throws again whatever else escaped the worker, and taking the QFuture itself
        // lets this step run in that case as well.
        try {
            error = done.result();
        } catch (...) {
            error = VaultError(VaultError::osStatus, VaultError::statusInternal).errorDescription();
        }
        finishStore(error);
    });
}

void AutoBackupSession::finishStore(const QString& error)
{
    setWorking(false);
    // On failure the settings and m_wasEnabled stay as they were, so a password that was needed is
    // still asked for.
    if (!error.isEmpty()) {
        setBanner(storeFailedText + error, {});
        return;
    }
    if (!m_state)
        return;
    // Updated before editedChanged, so that passwordNeeded reads false when the views ask again.
    m_wasEnabled = m_enabled;
    m_state->autoBackup()->setSettings(AutoBackupSettings::Values{m_enabled, m_folder, m_keep});
    setBanner({}, savedText);
    emit editedChanged();
    emit saved();
}

void AutoBackupSession::setBanner(const QString& errorText, const QString& statusText)
{
    // Both texts change under one signal, so setting a status clears an old error in the same
    // step.
    if (m_errorText == errorText && m_statusText == statusText)
        return;
    m_errorText = errorText;
    m_statusText = statusText;
    emit bannerChanged();
}

void AutoBackupSession::setWorking(bool working)
{
    if (m_working == working)
        return;
    m_working = working;
    emit workingChanged();
}
