/*
 * Looks for an import link in each camera frame and announces it, holding back repeats. analyze()
 * is the entry point: it calls the stateless findLink(), which passes the mapped pixels to the
 * core detector without converting them where the layout allows, then compares the text with the
 * last one announced. The busy flag is cleared here once a frame is done but is set by whoever
 * delivers the frames.
 */
#include "QrFrameAnalyzer.h"

#include "FrameLayout.h"

#include <KeldrinCore/QRCode.h>

#include <QImage>

using KeldrinCore::QRCode::FramePixels;
using KeldrinCore::QRCode::PixelOrder;

namespace {

PixelOrder pixelOrder(FrameLayout::ByteOrder order)
{
    switch (order) {
    case FrameLayout::ByteOrder::bgrx:
        return PixelOrder::bgrx;
    case FrameLayout::ByteOrder::xrgb:
        return PixelOrder::xrgb;
    case FrameLayout::ByteOrder::rgbx:
        return PixelOrder::rgbx;
    case FrameLayout::ByteOrder::xbgr:
        break;
    }
    // xbgr leaves the switch to return here, so every path has a value while the switch still
    // names each enumerator.
    return PixelOrder::xbgr;
}

}  // namespace

QrFrameAnalyzer::QrFrameAnalyzer(Clock clock, QObject* parent) : QObject(parent), m_clock(std::move(clock)) {}

std::optional<QString> QrFrameAnalyzer::findLink(const QVideoFrame& source)
{
    QVideoFrame frame = source;
    if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly))
        return std::nullopt;
    const int width = frame.width();
    const int height = frame.height();
    std::optional<QString> text;
    const FrameLayout::Layout layout = FrameLayout::of(frame.pixelFormat());
    switch (layout.kind) {
    // The luma plane alone is exactly what the detector reads.
    case FrameLayout::Kind::lumaPlanes:
        text = KeldrinCore::QRCode::findLink(FramePixels{frame.bits(0), width, height, frame.bytesPerLine(0)});
        break;
    // Every other byte is luma.
    case FrameLayout::Kind::packedYuv:
        text = KeldrinCore::QRCode::findLink(FramePixels{frame.bits(0) + layout.lumaOffset, width, height,
                                                         frame.bytesPerLine(0), PixelOrder::luma, 2});
        break;
    case FrameLayout::Kind::packedRgb:
        text = KeldrinCore::QRCode::findLink(
            FramePixels{frame.bits(0), width, height, frame.bytesPerLine(0), pixelOrder(layout.order)});
        break;
    case FrameLayout::Kind::unknown: {
        // The pixels now come from Qt's converted image rather than the mapping, so the mapping is
        // released first; this branch returns directly and skips the unmap() below.
        frame.unmap();
        const QImage image = source.toImage().convertToFormat(QImage::Format_RGB32);
        return KeldrinCore::QRCode::findLink(FramePixels{image.constBits(), image.width(), image.height(),
                                                         int(image.bytesPerLine()), PixelOrder::bgrx});
    }
    }
    frame.unmap();
    return text;
}

void QrFrameAnalyzer::analyze(const QVideoFrame& frame)
{
    const std::optional<QString> text = findLink(frame);
    if (text) {
        const double now = m_clock().timeIntervalSinceReferenceDate;
        // A different text is announced at once. With a text announced at second 10, a sighting at
        // 13 is dropped without moving m_lastTime, so one at 14 is announced again even if the
        // code never left the view.
        if (m_lastPayload != text || now - m_lastTime >= repeatAfterSeconds) {
            m_lastPayload = text;
            m_lastTime = now;
            emit found(*text);
        }
    }
    // Reached whether or not a link was found; if it were skipped, the camera would go on dropping
    // frames. It follows the signal, so directly connected slots still run while busy.
    m_busy.store(false);
}
