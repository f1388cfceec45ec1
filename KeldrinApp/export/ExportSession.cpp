/*
 * Exports the accounts in three ways: an encrypted backup file, a file of links, and migration
 * codes shown page by page. For a file, chooseFile() ends in fileChosen, and writeEncrypted() or
 * writeLinks() is then called with the target and reports through the banner and finished. The
 * encrypted export seals on a worker thread, with m_working keeping a second write out, while
 * links and codes are made on the calling thread. Locking the state or changing the choice clears
 * the codes and the banner.
 */
#include "ExportSession.h"

#include <state/AppState.h>
#include "PrivateFile.h"

#include <KeldrinCore/Backup.h>
#include <KeldrinCore/Text.h>
#include <KeldrinCore/Wipe.h>

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMap>
#include <QtConcurrent/QtConcurrentRun>

using namespace KeldrinCore;

const QString ExportSession::tooShortText = QStringLiteral("密码至少需要 %1 个字符").arg(minPasswordLength);
const QString ExportSession::passwordHintText = QStringLiteral("备份密码（至少 %1 个字符）").arg(minPasswordLength);
const QString ExportSession::mismatchText = QStringLiteral("两次输入的密码不一致");
const QString ExportSession::writeFailedText = QStringLiteral("无法写入文件");
const QString ExportSession::noChooserText = QStringLiteral("无法打开保存文件的窗口");
const QString ExportSession::nothingToMoveText = QStringLiteral("没有可以迁移到手机的账号");

ExportSession::ExportSession(QObject* parent) : QObject(parent)
{
    // Only passes the file on; nothing is written until one of the write methods is called with
    // it.
    connect(&m_portal, &Platform::PortalFileChooser::chosen, this, [this](const QList<QUrl>& files) {
        if (!files.isEmpty())
            emit fileChosen(files.first());
    });
    connect(&m_portal, &Platform::PortalFileChooser::unavailable, this, &ExportSession::fallbackNeeded);
}

ExportSession::~ExportSession()
{
    // The codes carry the accounts, so they are wiped and not just freed.
    m_codes.wipe();
}

AppState* ExportSession::state() const
{
    return m_state;
}

void ExportSession::setState(AppState* state)
{
    if (m_state == state)
        return;
    // Without this, locking the former state would still call clear() here.
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    // Locking wipes what the sheet showed at once, before the sheet itself has gone.
    if (state)
        connect(state, &AppState::lockedChanged, this, [this] {
            if (m_state && m_state->locked())
                clear();
        });
    emit stateChanged();
}

void ExportSession::setChoice(Choice choice)
{
    if (m_choice == choice)
        return;
    // The codes, page and banner belong to the choice being left.
    clear();
    m_choice = choice;
    emit choiceChanged();
}

void ExportSession::setBanner(const QString& errorText, const QString& statusText)
{
    if (m_errorText == errorText && m_statusText == statusText)
        return;
    m_errorText = errorText;
    m_statusText = statusText;
    emit bannerChanged();
}

void ExportSession::setWorking(bool working)
{
    if (m_working == working)
        return;
    m_working = working;
    emit workingChanged();
}

QString ExportSession::pageText() const
{
    // Pages count from 0 inside and from 1 in the text: page 0 of 3 reads "第 1/3 张".
    return pageCount() > 0 ? QStringLiteral("第 %1/%2 张").arg(m_page + 1).arg(pageCount()) : QString();
}

const QImage& ExportSession::currentCode() const
{
    // A static empty image gives the returned reference something lasting to point to when there
    // is no page. A reference to a real page holds only until the codes are next made or cleared.
    static const QImage none;
    return m_page < m_codes.images.size() ? m_codes.images[m_page] : none;
}

QString ExportSession::passwordProblem(const QString& password, const QString& repeat)
{
    // Length comes first, so two short entries that differ are reported as too short.
    if (Text::codePointCount(password) < minPasswordLength)
        return tooShortText;
    if (password != repeat)
        return mismatchText;
    return {};
}

QString ExportSession::defaultFileName() const
{
    const QDate today = QDate::currentDate();
    return m_choice == Links ? PrivateFile::linksName(today) : PrivateFile::backupName(today);
}

QUrl ExportSession::homeFolder()
{
    return QUrl::fromLocalFile(QDir::homePath());
}

QUrl ExportSession::saveTarget(const QUrl& folder, const QString& name)
{
    // The name must be a single path component, so the target can't leave the folder: "../a" is
    // refused for its slash. A refused name gives an empty URL, while " a.json " in "/tmp" gives
    // "/tmp/a.json".
    const QString trimmed = name.trimmed();
    if (!folder.isLocalFile() || trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")
        || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QChar(0)))
        return {};
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(trimmed));
}

QUrl ExportSession::parentFolder(const QUrl& folder)
{
    QDir dir(folder.toLocalFile());
    // At the root there is no way up, and the same folder comes back.
    if (!folder.isLocalFile() || !dir.cdUp())
        return folder;
    return QUrl::fromLocalFile(dir.absolutePath());
}

bool ExportSession::fileExists(const QUrl& file)
{
    return file.isLocalFile() && QFileInfo::exists(file.toLocalFile());
}

QString ExportSession::shownPath(const QString& path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The slash keeps a neighbour with a longer name apart: with home "/home/me", "/home/me/docs"
    // becomes "~/docs" but "/home/me2" stays whole.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

void ExportSession::chooseFile(QWindow* window)
{
    if (m_working || m_portal.isOpen())
        return;
    // Drops an old error but keeps the status, so the note of an earlier export stays while the
    // chooser is open.
    setBanner({}, m_statusText);
    m_portal.save(window, m_choice == Links ? QStringLiteral("导出链接") : QStringLiteral("保存加密备份"),
                  QStringLiteral("保存"), defaultFileName());
}

void ExportSession::writeEncrypted(const QUrl& file, QString password)
{
    // Compared with itself, the password is tested for length only. A refused call releases it and
    // emits no finished.
    if (!m_state || m_state->locked() || m_working || !passwordProblem(password, password).isEmpty()) {
        release(password);
        return;
    }
    // Path and accounts are taken here, before the worker starts, so the worker doesn't reach into
    // this object or the state.
    const QString path = file.toLocalFile();
    const QList<Account> accounts = m_state->accounts();
    setWorking(true);
    setBanner({}, {});
    QtConcurrent::run([accounts, password = std::move(password)]() mutable {
        QByteArray sealed = Backup::exportAegis(accounts, password);
        release(password);
        return sealed;
    }).then(this, [this, path, count = accounts.size()](QFuture<QByteArray> done) {
        // Comes before the early return below; otherwise a lock during the work would leave the
        // session busy for good.
        setWorking(false);
        QByteArray sealed;
        // If the worker threw, the result stays empty, and an empty result is reported below as a
        // failed write.
        try {
            sealed = done.result();
        } catch (...) {
        }
        // Locked meanwhile: the accounts' buffers were wiped under the worker, so nothing is kept.
        if (!m_state || m_state->locked())
            return;
        const bool written = !sealed.isEmpty() && PrivateFile::write(path, sealed);
        if (written) {
            // The backup date is noted only once the file is written; writeLinks() doesn't note
            // one.
            m_state->noteBackup(QDate::currentDate());
            // The count is that of the accounts when the export began, not of those present now.
            setBanner({}, QStringLiteral("已导出 %1 个账号到 %2。请记住备份密码：没有它无法恢复。")
                              .arg(count)
                              .arg(shownPath(path)));
        } else {
            setBanner(writeFailedText, {});
        }
        emit finished(written);
    });
}

void ExportSession::writeLinks(const QUrl& file)
{
    if (!m_state || m_state->locked() || m_working)
        return;
    QString text = Backup::exportLinks(m_state->accounts());
    QByteArray bytes = text.toUtf8();
    // Each form of the links is wiped as soon as it has served: the text once converted, the bytes
    // once written, whether or not the write succeeded.
    wipe(text);
    const bool written = PrivateFile::write(file.toLocalFile(), bytes);
    wipe(bytes);
    if (written)
        setBanner({}, QStringLiteral("已导出 %1 个账号的链接到 %2。")
                          .arg(m_state->accounts().size())
                          .arg(shownPath(file.toLocalFile())));
    else
        setBanner(writeFailedText, {});
    emit finished(written);
}

void ExportSession::showCodes(int maxSide)
{
    if (!m_state || m_state->locked())
        return;
    // Wiped before the assignment, which would otherwise let the old codes go without wiping.
    m_codes.wipe();
    // The limit passed on is how many times minModulePixels fits into maxSide, but at least 21, so
    // a view with no size yet still gets a usable number.
    m_codes = MigrationCodes::make(m_state->accounts(), std::max(21, maxSide / minModulePixels));
    m_page = 0;
    // Grouped by reason: "A、B（周期不是 30 秒）；C（位数不是 6 或 8）".
    QMap<QString, QStringList> byReason;
    // Accounts keep their order within a group, while the map sorts the groups by their reason
    // text. An account without a stated reason falls under an empty one.
    for (const Account& account : std::as_const(m_codes.left))
        byReason[Backup::migrationObstacle(account).value_or(QString())].append(account.displayName());
    QStringList groups;
    for (auto it = byReason.cbegin(); it != byReason.cend(); ++it)
        groups.append(it.value().join(QStringLiteral("、")) + QStringLiteral("（") + it.key() + QStringLiteral("）"));
    m_leftText = groups.isEmpty() ? QString() : QStringLiteral("以下账号无法迁移到手机：") + groups.join(QStringLiteral("；"));
    // Having no image at all counts as an error; otherwise this clears the banner.
    setBanner(m_codes.images.isEmpty() ? nothingToMoveText : QString(), {});
    emit codeChanged();
}

void ExportSession::nextPage()
{
    // Stops at the last page, and with no pages at all: with 3 pages, page 2 is the last, as 2 + 1
    // reaches 3.
    if (m_page + 1 >= pageCount())
        return;
    ++m_page;
    emit codeChanged();
}

void ExportSession::previousPage()
{
    if (m_page <= 0)
        return;
    --m_page;
    emit codeChanged();
}

void ExportSession::clear()
{
    // The signal comes last, so a view that reads again on codeChanged finds no codes, page 0 and
    // no text about accounts left out. It is sent even if there was nothing to clear.
    m_codes.wipe();
    m_leftText.clear();
    m_page = 0;
    setBanner({}, {});
    emit codeChanged();
}
