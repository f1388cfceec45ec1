/*
 * Asks the portal for images under a fixed title and filter, then turns its answer into signals
 * for the view. The outcome comes back through the connections made in the constructor, not from
 * choose() itself.
 */
#include "ImageChooser.h"

const QString ImageChooser::title = QStringLiteral("选择图片");

ImageChooser::ImageChooser(QObject* parent) : QObject(parent)
{
    connect(&m_portal, &Platform::PortalFileChooser::chosen, this, [this](const QList<QUrl>& files) {
        emit openChanged();
        emit chosen(files);
    });
    // Cancelling yields no files, so only the open state is announced.
    connect(&m_portal, &Platform::PortalFileChooser::cancelled, this, &ImageChooser::openChanged);
    connect(&m_portal, &Platform::PortalFileChooser::unavailable, this, [this] {
        emit openChanged();
        emit fallbackNeeded();
    });
}

// The filter list is static: built on the first call and shared by later ones.
void ImageChooser::choose(QWindow* window)
{
    // The kinds of screenshot a phone or a desktop makes; any other image the reader knows too.
    static const QList<Platform::PortalFileChooser::Filter> filters{
        {QStringLiteral("图片"),
         {QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/heic"),
          QStringLiteral("image/heif"), QStringLiteral("image/tiff"), QStringLiteral("image/gif"),
          QStringLiteral("image/bmp"), QStringLiteral("image/*")}},
    };
    m_portal.open(window, title, QStringLiteral("选择"), filters);
    emit openChanged();
}
