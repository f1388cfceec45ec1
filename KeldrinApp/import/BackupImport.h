#pragma once

#include <KeldrinCore/Backup.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The import sheet's backup-file tab: one file at a time, read, unlocked with its password and
// shown before anything is added. Lives on the GUI thread; reading and key derivation run on the
// thread pool and hand their result back here. What a file yielded is wiped when it is dropped.
class BackupImport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The import session owns its backup tab")

    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString formatName READ formatName NOTIFY changed)
    Q_PROPERTY(QStringList names READ names NOTIFY changed)
    Q_PROPERTY(QStringList notes READ notes NOTIFY changed)
    Q_PROPERTY(int newCount READ newCount NOTIFY changed)
    Q_PROPERTY(QStringList skipped READ skipped NOTIFY changed)
    Q_PROPERTY(QString formatsText READ formatsText CONSTANT)

public:
    // Capitalised: QML reaches enum values only by such names.
    enum Stage { Idle, Reading, NeedsPassword, Decrypting, Preview };
    Q_ENUM(Stage)

    static const QString unsupportedText;  // "无法识别此文件的格式"
    static const QString damagedText;      // "备份文件已损坏，无法读取"
    static const QString tooLargeText;     // "文件超过 50 MB，不是可以读取的备份", from Backup::maxFileSizeMiB
    static const QString unreadableText;   // "无法读取此文件"
    static const QString presentNote;      // "已存在"

    // Whether an account is in the list already; the session that shows this tab says.
    using Presence = std::function<bool(const KeldrinCore::Account&)>;

    explicit BackupImport(QObject* parent = nullptr);
    ~BackupImport() override;

    Stage stage() const { return m_stage; }
    QString fileName() const { return m_fileName; }
    QString formatName() const;
    QStringList names() const;
    // Beside each name: "已存在" for an account the list holds already, else nothing.
    QStringList notes() const;
    // How many of the names would come in.
    int newCount() const;
    QStringList skipped() const { return m_contents ? m_contents->skipped : QStringList(); }
    // "支持 Aegis、2FAS…的备份和 otpauth 链接列表": every format the core reads.
    static QString formatsText();

    // A file chosen or dropped; any earlier file is let go.
    Q_INVOKABLE void open(const QUrl& file);
    // The same, for bytes read already (a drop that turned out to be a backup).
    void openData(QByteArray data, const QString& fileName);
    // Decrypts off the GUI thread; the password is wiped once handed over.
    Q_INVOKABLE void unlock(QString password);
    // The accounts shown that the list does not hold yet, handed over once; `present` counts the
    // others. The tab returns to its start.
    QList<KeldrinCore::Account> take(int* present = nullptr);
    void setPresence(Presence presence) { m_presence = std::move(presence); }

    // Whether these bytes are a backup this tab reads.
    static bool isBackup(const QByteArray& data);

signals:
    void changed();
    // Why the file cannot be read; empty clears the message.
    void problem(const QString& text);
    // The password was wrong: the field empties and takes the keyboard.
    void passwordRejected();
    // Every background step started so far has handed its result back.
    void settled();

public:
    // What one background step found.
    struct Outcome;

private:
    void start(std::function<Outcome()> work);
    void finish(Outcome outcome);
    void reset();
    void setStage(Stage stage);
    // Asks, once for each account shown, whether the list holds it.
    void notePresence();

    Stage m_stage = Idle;
    QString m_fileName;
    QByteArray m_sealed;  // an encrypted file, kept for its password
    std::optional<KeldrinCore::BackupContents> m_contents;
    std::optional<KeldrinCore::BackupFormat> m_format;
    Presence m_presence;
    QList<bool> m_present;  // beside each account shown: in the list already
    quint64 m_generation = 0;
    int m_running = 0;
};
