#pragma once

#include "MigrationCodes.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <platform/PortalFileChooser.h>

class AppState;
class QWindow;
Q_MOC_INCLUDE(<state/AppState.h>)
Q_MOC_INCLUDE(<QWindow>)

// One presentation of the export sheet: the encrypted backup, the phone's transfer codes and the
// plain link list. Everything it shows or holds is wiped when it ends (the sheet closes or the
// app locks). Lives on the GUI thread; the backup's key derivation runs on the thread pool.
class ExportSession : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppState* state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(Choice choice READ choice WRITE setChoice NOTIFY choiceChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY bannerChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY bannerChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(int page READ page NOTIFY codeChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY codeChanged)
    Q_PROPERTY(int codeModules READ codeModules NOTIFY codeChanged)
    Q_PROPERTY(QString pageText READ pageText NOTIFY codeChanged)
    Q_PROPERTY(QString leftText READ leftText NOTIFY codeChanged)
    Q_PROPERTY(QString mismatchText READ mismatch CONSTANT)
    Q_PROPERTY(int minModulePixels READ modulePixels CONSTANT)
    Q_PROPERTY(QString passwordHint READ passwordHint CONSTANT)

public:
    enum Choice { None, Encrypted, Migration, Links };
    Q_ENUM(Choice)

    // Counted in code points (Text::codePointCount).
    static constexpr int minPasswordLength = 8;
    static constexpr int minModulePixels = 4;
    static const QString tooShortText;       // "密码至少需要 8 个字符", from minPasswordLength
    static const QString passwordHintText;   // "备份密码（至少 8 个字符）", the field's placeholder
    static const QString mismatchText;       // "两次输入的密码不一致"
    static const QString writeFailedText;    // "无法写入文件"
    static const QString noChooserText;      // "无法打开保存文件的窗口"
    static const QString nothingToMoveText;  // "没有可以迁移到手机的账号"

    explicit ExportSession(QObject* parent = nullptr);
    ~ExportSession() override;

    AppState* state() const;
    void setState(AppState* state);
    Choice choice() const { return m_choice; }
    void setChoice(Choice choice);
    QString errorText() const { return m_errorText; }
    QString statusText() const { return m_statusText; }
    bool working() const { return m_working; }
    int page() const { return m_page; }
    int pageCount() const { return int(m_codes.images.size()); }
    int codeModules() const { return m_codes.images.isEmpty() ? 0 : m_codes.images.first().width(); }
    QString pageText() const;
    QString leftText() const { return m_leftText; }
    const QImage& currentCode() const;
    const MigrationCodes& codes() const { return m_codes; }

    // Empty when the two passwords may seal a backup; otherwise why not.
    Q_INVOKABLE static QString passwordProblem(const QString& password, const QString& repeat);
    static QString mismatch() { return mismatchText; }
    static int modulePixels() { return minModulePixels; }
    static QString passwordHint() { return passwordHintText; }
    // The save dialog for the current choice; ends in fileChosen, fallbackNeeded or nothing
    // (cancelled).
    Q_INVOKABLE void chooseFile(QWindow* window);
    Q_INVOKABLE QString defaultFileName() const;
    // Qt has no save dialog that works here, so where no portal answers the sheet shows its own:
    // it starts in the home folder, and saves to `name` in `folder` only when the name is a plain
    // file name (no folder part, not "." or ".."); otherwise the URL is empty.
    Q_INVOKABLE static QUrl homeFolder();
    Q_INVOKABLE static QUrl saveTarget(const QUrl& folder, const QString& name);
    Q_INVOKABLE static bool canSave(const QUrl& folder, const QString& name) { return !saveTarget(folder, name).isEmpty(); }
    Q_INVOKABLE static QUrl parentFolder(const QUrl& folder);
    Q_INVOKABLE static bool hasParent(const QUrl& folder) { return parentFolder(folder) != folder; }
    Q_INVOKABLE static bool fileExists(const QUrl& file);
    // A file or folder as the sheet names it: the path, with the home folder as "~".
    static QString shownPath(const QString& path);
    Q_INVOKABLE static QString shownFolder(const QUrl& folder) { return shownPath(folder.toLocalFile()); }
    // Seals the accounts with the password off the GUI thread, then writes the file; the
    // outcome shows in the banner, and `finished` follows.
    Q_INVOKABLE void writeEncrypted(const QUrl& file, QString password);
    Q_INVOKABLE void writeLinks(const QUrl& file);
    // The transfer codes, each small enough to show within `maxSide` pixels at four a module.
    Q_INVOKABLE void showCodes(int maxSide);
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void chooserFailed() { setBanner(noChooserText, {}); }
    // Overwrites and drops what the sheet showed: codes, links, banners.
    Q_INVOKABLE void clear();

signals:
    void stateChanged();
    void choiceChanged();
    void bannerChanged();
    void workingChanged();
    void codeChanged();
    void fileChosen(const QUrl& file);
    void fallbackNeeded();
    // A file was written (or failed to be); the sheet clears its password fields.
    void finished(bool written);

private:
    void setBanner(const QString& errorText, const QString& statusText);
    void setWorking(bool working);

    QPointer<AppState> m_state;
    Choice m_choice = None;
    QString m_errorText;
    QString m_statusText;
    bool m_working = false;
    MigrationCodes m_codes;
    int m_page = 0;
    QString m_leftText;
    Platform::PortalFileChooser m_portal;
};
