#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <platform/PortalFileChooser.h>

class AppState;
class QWindow;
Q_MOC_INCLUDE(<state/AppState.h>)
Q_MOC_INCLUDE(<QWindow>)

// The "自动备份" sheet: the settings as edited, the folder chooser, and storing them. Turning the
// backups on, or giving them a new password, asks the device owner again; the password then goes
// into its keyring item from a worker thread and is wiped. Lives on the GUI thread.
class AutoBackupSession : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppState* state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY editedChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY editedChanged)
    Q_PROPERTY(QString shownFolder READ shownFolder NOTIFY editedChanged)
    Q_PROPERTY(int keep READ keep WRITE setKeep NOTIFY editedChanged)
    Q_PROPERTY(bool passwordNeeded READ passwordNeeded NOTIFY editedChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY bannerChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY bannerChanged)
    Q_PROPERTY(int minKeep READ minKeep CONSTANT)
    Q_PROPERTY(int maxKeep READ maxKeep CONSTANT)
    Q_PROPERTY(QString passwordHint READ passwordHint CONSTANT)
    Q_PROPERTY(QString mismatchText READ mismatchText CONSTANT)
    Q_PROPERTY(QString noFolderText READ noFolder CONSTANT)

public:
    static const QString savedText;        // "设置已保存"
    static const QString noFolderText;     // "请选择备份文件夹"
    static const QString storeFailedText;  // "无法把备份密码存入钥匙环："

    explicit AutoBackupSession(QObject* parent = nullptr);

    AppState* state() const;
    void setState(AppState* state);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QString folder() const { return m_folder; }
    QString shownFolder() const;
    int keep() const { return m_keep; }
    void setKeep(int keep);
    // A new password must be given: the backups go on now, and were off.
    bool passwordNeeded() const;
    bool working() const { return m_working; }
    QString errorText() const { return m_errorText; }
    QString statusText() const { return m_statusText; }
    static int minKeep();
    static int maxKeep();
    // The export's password rules, worded as there.
    static QString passwordHint();
    static QString mismatchText();
    static QString noFolder() { return noFolderText; }

    // Empty when the edited settings may be stored with these passwords (both empty: the stored
    // password stays); otherwise why not.
    Q_INVOKABLE QString problem(const QString& password, const QString& repeat) const;
    // Stores what the sheet shows; `saved` follows on success.
    Q_INVOKABLE void apply(QString password, QString repeat);
    Q_INVOKABLE void setFolderUrl(const QUrl& folder);
    // The desktop's folder chooser; ends in the folder being set, fallbackNeeded or nothing.
    Q_INVOKABLE void chooseFolder(QWindow* window);
    Q_INVOKABLE QUrl folderUrl() const;

signals:
    void stateChanged();
    void editedChanged();
    void workingChanged();
    void bannerChanged();
    void fallbackNeeded();
    // The settings were stored: the sheet clears its password fields.
    void saved();

private:
    void store(QString password, bool newPassword);
    void finishStore(const QString& error);
    void setBanner(const QString& errorText, const QString& statusText);
    void setWorking(bool working);

    QPointer<AppState> m_state;
    bool m_enabled = false;
    bool m_wasEnabled = false;
    QString m_folder;
    int m_keep = 10;
    bool m_working = false;
    QString m_errorText;
    QString m_statusText;
    Platform::PortalFileChooser m_portal;
};
