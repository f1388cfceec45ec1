#pragma once

#include "ImportSession.h"
#include "ImportTab.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppState;
class QJSEngine;
class QQmlEngine;

// Opens the import sheet at a tab and keeps the one session the sheet shows: a session exists
// exactly while the state says the sheet is up, so whatever it read goes when the sheet closes
// or the app locks. The only place that wires a session to the state.
class ImportLauncher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ImportSession* session READ session NOTIFY sessionChanged)

public:
    explicit ImportLauncher(AppState* state, QObject* parent = nullptr);
    static ImportLauncher* create(QQmlEngine*, QJSEngine*);

    ImportSession* session() const { return m_session; }

    // Ignored while locked; on an open sheet, switches its tab.
    Q_INVOKABLE void open(ImportTab::Tab tab);
    // "从备份恢复…": the backup tab, its chooser in the automatic backups' folder (else Documents),
    // and the newest automatic backup there opened at once.
    Q_INVOKABLE void restore();
    // The automatic backups' folder while it exists, else the documents folder, else home.
    static QString restoreFolder(const QString& backupFolder);

signals:
    void sessionChanged();

private:
    void follow();
    ImportSession* begin();

    QPointer<AppState> m_state;
    QPointer<ImportSession> m_session;
};
