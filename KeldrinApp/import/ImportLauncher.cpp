/*
 * Ties the life of an import session to the state's importing flag. open() and restore() create
 * the session and raise the flag; the session's closeRequested lowers it, and follow() reacts to
 * each change by creating a missing session or letting the current one go.
 */
#include "ImportLauncher.h"

#include <state/AppState.h>

#include <state/BackupWriter.h>

#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QStandardPaths>

ImportLauncher::ImportLauncher(AppState* state, QObject* parent) : QObject(parent), m_state(state)
{
    if (m_state)
        connect(m_state, &AppState::isImportingChanged, this, &ImportLauncher::follow);
}

ImportLauncher* ImportLauncher::create(QQmlEngine*, QJSEngine* engine)
{
    return new ImportLauncher(AppState::instance(), engine);
}

void ImportLauncher::open(ImportTab::Tab tab)
{
    if (!m_state || m_state->locked())
        return;
    // The session exists before the flag is raised, so follow() finds it and does not begin a
    // second one.
    ImportSession* session = m_session ? m_session.data() : begin();
    session->setTab(tab);
    m_state->setImporting(true);
}

void ImportLauncher::restore()
{
    if (!m_state || m_state->locked())
        return;
    open(ImportTab::backup);
    // open() has made sure of a session by now, so m_session can be used directly.
    const QString folder = restoreFolder(m_state->autoBackup()->folder());
    m_session->setStartFolder(folder);
    const QStringList found = BackupWriter::backups(folder);
    // The last entry is taken as the newest backup; with none found, the tab just waits for a
    // file.
    if (!found.isEmpty())
        m_session->backup()->open(QUrl::fromLocalFile(QDir(folder).filePath(found.last())));
}

QString ImportLauncher::restoreFolder(const QString& backupFolder)
{
    if (!backupFolder.isEmpty() && QFileInfo(backupFolder).isDir())
        return backupFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

ImportSession* ImportLauncher::begin()
{
    m_session = new ImportSession(this);
    m_session->setState(m_state);
    connect(m_session, &ImportSession::closeRequested, this, [this] {
        if (m_state)
            m_state->setImporting(false);
    });
    emit sessionChanged();
    return m_session;
}

void ImportLauncher::follow()
{
    if (m_state->isImporting()) {
        if (!m_session)
            begin();
        return;
    }
    // The sheet goes in this same turn of the event loop; the session after it, with what it read.
    if (ImportSession* ended = m_session.data()) {
        // session() is null from here on, but sessionChanged follows only once the object is
        // destroyed.
        m_session.clear();
        connect(ended, &QObject::destroyed, this, &ImportLauncher::sessionChanged);
        ended->deleteLater();
    }
}
