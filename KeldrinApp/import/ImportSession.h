#pragma once

#include "BackupImport.h"
#include "ImportTab.h"

#include <KeldrinCore/Models.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppState;
Q_MOC_INCLUDE(<state/AppState.h>)

// One presentation of the import sheet: every imported text goes through ingest(), which
// collects the codes of a multi-code export until all are in, then adds the accounts.
// Lives on the GUI thread; image decoding runs elsewhere and hands each result back here.
class ImportSession : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppState* state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(ImportTab::Tab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY bannerChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY bannerChanged)
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY bannerChanged)
    Q_PROPERTY(int batchSize READ batchSize NOTIFY batchChanged)
    Q_PROPERTY(int collected READ collected NOTIFY batchChanged)
    Q_PROPERTY(BackupImport* backup READ backup CONSTANT)
    Q_PROPERTY(QString startFolder READ startFolder NOTIFY startFolderChanged)
    Q_PROPERTY(bool closing READ closing NOTIFY closingChanged)

public:
    static const QString alreadyPresentText;  // "该账号已存在"
    static const QString noQrCodeText;        // "未能从图片中识别二维码"
    static const QString noAccountsText;      // "二维码中没有账号"
    static const QString noChooserText;       // "无法打开选择图片的窗口"
    // Long enough to read the result; a key closes the sheet sooner.
    static constexpr int closeDelayMs = 2000;

    explicit ImportSession(QObject* parent = nullptr);

    AppState* state() const { return m_state; }
    void setState(AppState* state);
    ImportTab::Tab tab() const { return m_tab; }
    void setTab(ImportTab::Tab tab);
    QString errorText() const { return m_errorText; }
    QString statusText() const { return m_statusText; }
    bool bannerVisible() const { return !m_errorText.isEmpty() || !m_statusText.isEmpty(); }
    int batchSize() const { return int(m_batchSize); }
    int collected() const { return int(m_pending.size()); }
    BackupImport* backup() { return &m_backup; }
    // Where the file choosers start; empty: where the desktop likes.
    QString startFolder() const { return m_startFolder; }
    void setStartFolder(const QString& folder);

    Q_INVOKABLE void ingest(const QString& text);
    Q_INVOKABLE void resetBatch();
    // Closes the sheet a moment later, leaving the success banner up meanwhile.
    Q_INVOKABLE void finish();
    // The success banner is up and the sheet about to close.
    bool closing() const { return m_closing; }
    // The person has read it: closes at once.
    Q_INVOKABLE void closeNow();

    // The link tab: blank text imports nothing; other text goes in untrimmed.
    Q_INVOKABLE static bool linkImportable(const QString& text);
    Q_INVOKABLE void importLink(const QString& text);

    // The manual tab: the add button needs a secret with more than blanks and tabs.
    Q_INVOKABLE static bool manualAddable(const QString& secret);
    // `kind` is "totp", "hotp" or "steam"; Steam's digits and period are its own.
    Q_INVOKABLE void addManual(const QString& issuer, const QString& accountName, const QString& secret,
                               int digits, int period, const QString& kind = QStringLiteral("totp"));

    // Image files chosen in the file dialog: each read and decoded in turn, results in order.
    Q_INVOKABLE void ingestImageFiles(const QList<QUrl>& files);
    // A drop: file URLs first, else the dropped image's bytes. Each item ends in exactly one
    // hand-over (ingest or the no-QR message). False when the drop held nothing.
    Q_INVOKABLE bool handleDrop(const QList<QUrl>& files, const QByteArray& imageData);
    // Ctrl+V on the image or link tab: an image or a link on the clipboard is imported.
    Q_INVOKABLE bool pasteClipboard();
    // The accounts the backup tab shows go in, duplicates dropped, in one write.
    Q_INVOKABLE void importBackup();
    // Neither the desktop nor Qt could show a file chooser.
    Q_INVOKABLE void chooserFailed() { setErrorText(noChooserText); }
    // The text the error was about has changed: the error goes, the progress line stays.
    Q_INVOKABLE void clearError() { setErrorText(QString()); }

signals:
    void startFolderChanged();
    void stateChanged();
    void tabChanged();
    void bannerChanged();
    void batchChanged();
    // One code of an export is in and more are missing: the alert sound plays.
    void alert();
    // The sheet should close now.
    void closeRequested();
    void closingChanged();
    // Emitted when every background decode started so far has handed its result over.
    void decodingFinished();

private:
    void setBanner(const QString& errorText, const QString& statusText);
    void setErrorText(const QString& text) { setBanner(text, m_statusText); }
    void setStatusText(const QString& text) { setBanner(m_errorText, text); }
    int add(const QList<KeldrinCore::Account>& accounts);
    // True, with the reason in the error banner, when the list may not change.
    bool refused();
    void handOver(const std::optional<QString>& text);
    void startDecode(std::function<std::optional<QString>()> work);
    // A dropped file: a backup opens on its tab, anything else is read as an image.
    void startDropped(const QUrl& file);

    QPointer<AppState> m_state;
    ImportTab::Tab m_tab = ImportTab::scan;
    QString m_errorText;
    QString m_statusText;
    QMap<qint64, QList<KeldrinCore::Account>> m_pending;
    bool m_collecting = false;
    qint64 m_batchSize = 0;
    qint64 m_batchId = 0;
    int m_decoding = 0;
    bool m_closing = false;
    bool m_closed = false;
    BackupImport m_backup;
    QString m_startFolder;
};
