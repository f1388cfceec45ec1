/*
 * Turns camera frames into pictures on the delivering thread and paints them as an item.
 * offerFrame() renders at the size last stored by geometryChange() and queues show(), which keeps
 * the picture and requests a repaint. m_converting stays set from one to the other, so at most one
 * picture is pending.
 */
#include "CameraPreview.h"

#include "FramePicture.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>

CameraPreview::CameraPreview(QQuickItem* parent) : QQuickPaintedItem(parent), m_sink(new QVideoSink(this))
{
    setOpaquePainting(true);
    setFillColor(Qt::black);
    // Direct: frames arrive on the media backend's thread and are converted there.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraPreview::offerFrame, Qt::DirectConnection);
}

CameraPreview::~CameraPreview()
{
    // Stops further direct calls to offerFrame() before the members go; the sink, a child, is
    // deleted later by the base destructor.
    disconnect(m_sink, nullptr, this, nullptr);
}

void CameraPreview::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // At least 1, so an item without size still yields a valid target size.
    m_coverWidth = std::max(1, int(std::ceil(newGeometry.width() * ratio)));
    m_coverHeight = std::max(1, int(std::ceil(newGeometry.height() * ratio)));
}

void CameraPreview::offerFrame(const QVideoFrame& frame)
{
    // A frame that arrives while the last one is still on its way is dropped.
    if (m_converting.exchange(true))
        return;
    const QImage picture = FramePicture::render(frame, QSize(m_coverWidth, m_coverHeight));
    QMetaObject::invokeMethod(this, [this, picture] { show(picture); }, Qt::QueuedConnection);
}

void CameraPreview::show(const QImage& picture)
{
    m_converting = false;
    const bool had = hasPicture();
    m_picture = picture;
    update();
    if (had != hasPicture())
        emit hasPictureChanged();
}

void CameraPreview::paint(QPainter* painter)
{
    if (m_picture.isNull())
        return;
    // Fill the item, cropping the picture's overhang evenly on both sides.
    const QSizeF area = size();
    const QSizeF picture = m_picture.size();
    // The larger ratio fills both sides: a 640x480 picture in a 300x300 area gives 0.625, so
    // 480x480 of it is shown, starting 80 pixels from the left.
    const qreal scale = std::max(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF shown(area.width() / scale, area.height() / scale);
    const QRectF source(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(QPointF(0, 0), area), m_picture, source);
}
