/*
 * Offers a file dialog for either pictures or backup files, where the kind alone decides title,
 * filters and whether several files may be picked. choose() hands these to the portal, whose
 * signals then end the request with the chosen files, a cancel, or a call for the view's own
 * dialog. That dialog reads nameFilters(), so both filter forms must change together.
 */
#include "FileChooser.h"

#include <KeldrinCore/Backup.h>

namespace {

const QString backupFilterName = QStringLiteral("备份文件");

}  // namespace

FileChooser::FileChooser(QObject* parent) : QObject(parent)
{
    // isOpen() reads the portal itself, so each way a request can end must emit openChanged or
    // bindings keep the old value; it goes out before the result.
    connect(&m_portal, &Platform::PortalFileChooser::chosen, this, [this](const QList<QUrl>& files) {
        emit openChanged();
        emit chosen(files);
    });
    connect(&m_portal, &Platform::PortalFileChooser::cancelled, this, &FileChooser::openChanged);
    connect(&m_portal, &Platform::PortalFileChooser::unavailable, this, [this] {
        emit openChanged();
        emit fallbackNeeded();
    });
}

void FileChooser::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

QString FileChooser::title() const
{
    return m_kind == Images ? QStringLiteral("选择图片") : QStringLiteral("选择备份文件");
}

QList<Platform::PortalFileChooser::Filter> FileChooser::filters() const
{
    using Filter = Platform::PortalFileChooser::Filter;
    if (m_kind == Images) {
        // The kinds of screenshot a phone or a desktop makes; any other image the reader knows too.
        return {Filter{QStringLiteral("图片"),
                       {QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/heic"),
                        QStringLiteral("image/heif"), QStringLiteral("image/tiff"), QStringLiteral("image/gif"),
                        QStringLiteral("image/bmp"), QStringLiteral("image/*")},
                       {}}};
    }
    return {Filter{backupFilterName, {}, backupPatterns()}, Filter{QStringLiteral("所有文件"), {}, {QStringLiteral("*")}}};
}

QStringList FileChooser::nameFilters() const
{
    if (m_kind == Images)
        return {QStringLiteral("图片 (*.png *.jpg *.jpeg *.heic *.heif *.tif *.tiff *.gif *.bmp)"),
                QStringLiteral("所有文件 (*)")};
    // Joins the patterns with spaces, as Qt's dialog expects: "*.json" and "*.txt" would give
    // "备份文件 (*.json *.txt)".
    return {QStringLiteral("%1 (%2)").arg(backupFilterName, backupPatterns().join(u' ')), QStringLiteral("所有文件 (*)")};
}

QStringList FileChooser::backupPatterns()
{
    // Every ending any format's files come with, once. Other apps name their backups freely:
    // "所有文件" keeps every file one click away.
    QStringList patterns;
    for (const KeldrinCore::BackupFormatInfo& format : KeldrinCore::Backup::formats()) {
        for (const QString& extension : format.extensions) {
            const QString pattern = QStringLiteral("*.") + extension;
            // Formats may share an ending: two that both list "json" give one "*.json", at the
            // place of the first.
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    return patterns;
}

void FileChooser::choose(QWindow* window)
{
    m_portal.open(window, title(), QStringLiteral("选择"), filters(), multiple(), m_folder);
    emit openChanged();
}
