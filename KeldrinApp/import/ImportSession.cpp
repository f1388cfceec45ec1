/*
 * Takes in accounts from links, QR pictures, drops, the clipboard, manual entry and backup files,
 * and adds them to the app's state. Links and decoded codes meet in ingest(), which adds a single
 * code at once and collects the codes of a split export until the set is complete. Files and
 * pictures are read on the thread pool and handed back to this object's thread, with m_decoding
 * counting the passes under way. A successful import goes through finish(), which asks for the
 * sheet to close after a short delay.
 */
#include "ImportSession.h"

#include <state/AccountList.h>
#include <state/AppState.h>

#include <KeldrinCore/Backup.h>
#include <KeldrinCore/OtpImport.h>
#include <KeldrinCore/QRCode.h>
#include <KeldrinCore/Text.h>

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

using namespace KeldrinCore;

const QString ImportSession::alreadyPresentText = QStringLiteral("该账号已存在");
const QString ImportSession::noQrCodeText = QStringLiteral("未能从图片中识别二维码");
const QString ImportSession::noAccountsText = QStringLiteral("二维码中没有账号");
const QString ImportSession::noChooserText = QStringLiteral("无法打开选择图片的窗口");

namespace {

// What a dropped file held: a backup's bytes, or the text of the QR code in an image.
struct Dropped {
    // An empty backup sends the drop down the QR path, where a missing text is reported as no code
    // found.
    QByteArray backup;
    std::optional<QString> text;
};

Dropped examineDropped(const QString& path)
{
    Dropped dropped;
    QFile file(path);
    // What the file is shows only after reading it, so the larger of the two limits applies first;
    // the QR limit is checked again before decoding.
    const qint64 limit = std::max<qint64>(QRCode::maxFileSize, Backup::maxFileSize);
    if (file.size() > limit || !file.open(QIODevice::ReadOnly))
        return dropped;
    // One byte beyond the limit is enough to notice content longer than size() reported.
    QByteArray data = file.read(limit + 1);
    if (data.size() > limit)
        return dropped;
    if (BackupImport::isBackup(data))
        dropped.backup = std::move(data);
    else if (data.size() <= QRCode::maxFileSize)
        dropped.text = QRCode::decode(data);
    return dropped;
}

// Runs on a pool thread and touches no session state; a remote URL, an oversized or unreadable
// file and a picture without a code all come back as nullopt.
std::optional<QString> decodeFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    QFile file(url.toLocalFile());
    if (file.size() > QRCode::maxFileSize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A pipe or device reports no size: read no more than the limit allows.
    const QByteArray data = file.read(QRCode::maxFileSize + 1);
    if (data.size() > QRCode::maxFileSize)
        return std::nullopt;
    return QRCode::decode(data);
}

}  // namespace

ImportSession::ImportSession(QObject* parent) : QObject(parent)
{
    connect(&m_backup, &BackupImport::problem, this, [this](const QString& text) { setErrorText(text); });
    // Looks at m_state on each call, so the state may be set after construction; without one, no
    // account counts as present.
    m_backup.setPresence([this](const Account& account) {
        return m_state && AccountList(m_state->accounts()).holds(account);
    });
    // A backup can settle while other files are still being decoded; the last of those then emits
    // decodingFinished instead.
    connect(&m_backup, &BackupImport::settled, this, [this] {
        if (m_decoding == 0)
            emit decodingFinished();
    });
}

void ImportSession::setState(AppState* state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void ImportSession::setTab(ImportTab::Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit tabChanged();
    // An error belongs to what was tried on the tab left behind.
    clearError();
}

void ImportSession::setBanner(const QString& errorText, const QString& statusText)
{
    if (errorText == m_errorText && statusText == m_statusText)
        return;
    m_errorText = errorText;
    m_statusText = statusText;
    emit bannerChanged();
}

int ImportSession::add(const QList<Account>& accounts)
{
    return m_state ? m_state->add(accounts) : 0;
}

// Call this after the input has parsed and before anything is added or taken: a parse error then
// shows ahead of the read-only message, and nothing is handed out that cannot be stored.
bool ImportSession::refused()
{
    if (!m_state || !m_state->readOnly())
        return false;
    setErrorText(AppState::readOnlyMessage);
    return true;
}

void ImportSession::ingest(const QString& text)
{
    setErrorText(QString());
    MigrationResult result;
    try {
        result = OtpImport::parse(text);
    } catch (const ImportError& error) {
        setErrorText(error.errorDescription());
        return;
    }

    const std::optional<BatchInfo>& batch = result.batch;
    // A batch of size 1 is complete in itself and is added like a plain link.
    if (!batch || batch->size < 2) {
        if (result.accounts.isEmpty()) {
            setErrorText(noAccountsText);
            return;
        }
        if (refused())
            return;
        const int added = add(result.accounts);
        if (added > 0) {
            setStatusText(QStringLiteral("已添加 %1 个账号").arg(added));
            finish();
        } else {
            setErrorText(alreadyPresentText);
        }
        return;
    }

    // An export whose id is 0 (left out by the encoder) is still an export being collected.
    if (!m_collecting || batch->id != m_batchId) {
        // Codes of different exports never mix: with 2 of 3 codes collected, a code with another
        // id drops those two and starts again at one.
        resetBatch();
        m_collecting = true;
        m_batchId = batch->id;
        m_batchSize = batch->size;
    }
    // Filed under the code's own index, so codes may be read in any order.
    m_pending.insert(batch->index, result.accounts);
    emit batchChanged();

    // With a batch size of 3, the second code leaves 2 < 3 and the session waits; the third falls
    // through to the import.
    if (m_pending.size() < m_batchSize) {
        setStatusText(QStringLiteral("已识别第 %1/%2 张，请继续导入剩余二维码").arg(batch->displayIndex()).arg(m_batchSize));
        emit alert();
        return;
    }
    // The codes stay collected: nothing read is lost should the refusal pass.
    if (refused())
        return;
    QList<Account> all;
    for (const QList<Account>& accounts : std::as_const(m_pending))  // ascending index
        all += accounts;
    // Unlike a single code, a completed batch closes the sheet even when added is 0.
    const int added = add(all);
    setStatusText(QStringLiteral("导入完成，新增 %1 个账号").arg(added));
    resetBatch();
    finish();
}

void ImportSession::resetBatch()
{
    m_pending.clear();
    // This flag, not the id, says whether a batch is under way, because 0 is also a valid id.
    m_collecting = false;
    m_batchSize = 0;
    m_batchId = 0;
    emit batchChanged();
}

void ImportSession::finish()
{
    // Several imports can succeed while the sheet is closing; only the first starts the timer.
    if (m_closing)
        return;
    m_closing = true;
    emit closingChanged();
    QTimer::singleShot(closeDelayMs, this, &ImportSession::closeNow);
}

void ImportSession::closeNow()
{
    // Does nothing before finish() has run, and emits closeRequested once at most, however often
    // it is called.
    if (!m_closing || m_closed)
        return;
    m_closed = true;
    emit closeRequested();
}

bool ImportSession::linkImportable(const QString& text)
{
    return !Text::trimWhitespaceAndNewlines(text).isEmpty();
}

void ImportSession::importLink(const QString& text)
{
    if (linkImportable(text))
        ingest(text);
}

bool ImportSession::manualAddable(const QString& secret)
{
    return !Text::trimSpacesAndTabs(secret).isEmpty();
}

void ImportSession::addManual(const QString& issuer, const QString& accountName, const QString& secret, int digits,
                              int period, const QString& kind)
{
    setErrorText(QString());
    // Any kind other than "steam" or "hotp" is treated as totp.
    const OtpType type = kind == QStringLiteral("steam") ? OtpType::steam
        : kind == QStringLiteral("hotp")                  ? OtpType::hotp
                                                          : OtpType::totp;
    Account account;
    try {
        account = OtpImport::manual(issuer, accountName, secret, digits, period, type);
    } catch (const ImportError& error) {
        setErrorText(error.errorDescription());
        return;
    }
    if (refused())
        return;
    if (add({account}) > 0) {
        setStatusText(QStringLiteral("已添加 1 个账号"));
        finish();
    } else {
        setErrorText(alreadyPresentText);
    }
}

void ImportSession::importBackup()
{
    // Must come before take(), which hands the accounts over only once: a refusal leaves the
    // preview intact.
    if (refused())
        return;
    int held = 0;
    QList<Account> accounts = m_backup.take(&held);
    // Nothing was shown to import. When the list already holds every account, held is above 0 and
    // the import still reports its count and closes.
    if (accounts.isEmpty() && held == 0)
        return;
    const int added = add(accounts);
    // Counts accounts held at take() plus those add() turned down: of 5 shown with 2 held, 3 are
    // taken; if 2 go in, present is 2 + 3 - 2 = 3.
    const qsizetype present = held + accounts.size() - added;
    setErrorText(QString());
    setStatusText(present > 0 ? QStringLiteral("已导入 %1 个账号，%2 个已存在").arg(added).arg(present)
                              : QStringLiteral("已导入 %1 个账号").arg(added));
    finish();
}

void ImportSession::handOver(const std::optional<QString>& text)
{
    if (text)
        ingest(*text);
    else
        setErrorText(noQrCodeText);
}

void ImportSession::startDecode(std::function<std::optional<QString>()> work)
{
    ++m_decoding;
    // Passing this as context runs the continuation in the session's thread and drops it if the
    // session is gone by then.
    QtConcurrent::run(QThreadPool::globalInstance(), std::move(work))
        .then(this, [this](QFuture<std::optional<QString>> done) {
            std::optional<QString> text;
            try {
                // result() rethrows what the work threw. Taking the future and catching here lets
                // the counter still fall, and the failure shows as no code found.
                text = done.result();
            } catch (...) {
            }
            handOver(text);
            if (--m_decoding == 0)
                emit decodingFinished();
        });
}

void ImportSession::ingestImageFiles(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;
    // One background pass over all files, handed back in the order chosen.
    ++m_decoding;
    QtConcurrent::run(QThreadPool::globalInstance(),
                      [files] {
                          QList<std::optional<QString>> texts;
                          for (const QUrl& url : files)
                              texts.append(decodeFile(url));
                          return texts;
                      })
        .then(this, [this](const QList<std::optional<QString>>& texts) {
            // Each text goes through ingest() in turn, so one selection can hold all the codes of
            // a split export.
            for (const auto& text : texts)
                handOver(text);
            if (--m_decoding == 0)
                emit decodingFinished();
        });
}

void ImportSession::startDropped(const QUrl& url)
{
    if (!url.isLocalFile()) {
        handOver(std::nullopt);
        return;
    }
    ++m_decoding;
    const QString path = url.toLocalFile();
    // Each dropped file is its own task, so results may arrive in another order than the files
    // were dropped.
    QtConcurrent::run(QThreadPool::globalInstance(), [path] { return examineDropped(path); })
        .then(this, [this, name = QFileInfo(path).fileName()](Dropped dropped) {
            if (!dropped.backup.isEmpty()) {
                // The tab changes first because that clears the error, which would otherwise erase
                // a problem raised while the backup opens.
                setTab(ImportTab::backup);
                m_backup.openData(std::move(dropped.backup), name);
            } else {
                handOver(dropped.text);
            }
            // If the backup is still being read, its settled signal reports the end instead.
            if (--m_decoding == 0 && m_backup.stage() != BackupImport::Reading)
                emit decodingFinished();
        });
}

// Files win over picture data. The result says only that the drop was taken up; success or failure
// shows later in the banner.
bool ImportSession::handleDrop(const QList<QUrl>& files, const QByteArray& imageData)
{
    if (!files.isEmpty()) {
        for (const QUrl& url : files)
            startDropped(url);
        return true;
    }
    if (!imageData.isEmpty()) {
        startDecode([imageData] { return QRCode::decode(imageData); });
        return true;
    }
    return false;
}

bool ImportSession::pasteClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return false;
    // A picture is tried first, then files, then text. Only the first URL decides whether the list
    // is treated as files.
    if (data->hasImage()) {
        // The image is fetched here because the clipboard belongs to the GUI thread; the worker
        // gets its own QImage value.
        const QImage image = qvariant_cast<QImage>(data->imageData());
        startDecode([image] { return QRCode::decode(image); });
        return true;
    }
    if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile())
        return handleDrop(data->urls(), {});
    const QString text = data->text();
    // Other text is left alone, and false tells the caller that the paste was not used.
    if (OtpImport::isMigration(text) || OtpImport::isOtpAuth(text)) {
        ingest(text);
        return true;
    }
    return false;
}

void ImportSession::setStartFolder(const QString& folder)
{
    if (m_startFolder == folder)
        return;
    // ImportLauncher::restore() sets this once the sheet is already up, so the change has to be
    // signalled.
    m_startFolder = folder;
    emit startFolderChanged();
}
