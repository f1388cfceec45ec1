#include "QrFrameAnalyzer.h"

#include "FrameLayout.h"

#include <QImage>

#include <ZXing/ReadBarcode.h>

namespace {

const QString linkPrefix = QStringLiteral("otpauth");

const ZXing::DecodeHints& hints()
{
    // Live frames come again 30 times a second: stay fast rather than thorough.
    static const ZXing::DecodeHints qrOnly =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(false).setTryRotate(false);
    return qrOnly;
}

std::optional<QString> firstLink(const ZXing::ImageView& view)
{
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints())) {
        if (!result.isValid())
            continue;
        QString text = QString::fromStdString(result.text());
        if (text.startsWith(linkPrefix))
            return text;
    }
    return std::nullopt;
}

ZXing::ImageFormat zxingFormat(FrameLayout::ByteOrder order)
{
    switch (order) {
    case FrameLayout::ByteOrder::bgrx:
        return ZXing::ImageFormat::BGRX;
    case FrameLayout::ByteOrder::xrgb:
        return ZXing::ImageFormat::XRGB;
    case FrameLayout::ByteOrder::rgbx:
        return ZXing::ImageFormat::RGBX;
    case FrameLayout::ByteOrder::xbgr:
        break;
    }
    return ZXing::ImageFormat::XBGR;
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
        text = firstLink({frame.bits(0), width, height, ZXing::ImageFormat::Lum, frame.bytesPerLine(0)});
        break;
    // Every other byte is luma.
    case FrameLayout::Kind::packedYuv:
        text = firstLink({frame.bits(0) + layout.lumaOffset, width, height, ZXing::ImageFormat::Lum,
                          frame.bytesPerLine(0), 2});
        break;
    case FrameLayout::Kind::packedRgb:
        text = firstLink({frame.bits(0), width, height, zxingFormat(layout.order), frame.bytesPerLine(0)});
        break;
    case FrameLayout::Kind::unknown: {
        frame.unmap();
        const QImage image = source.toImage().convertToFormat(QImage::Format_RGB32);
        return firstLink({image.constBits(), image.width(), image.height(), ZXing::ImageFormat::BGRX,
                          int(image.bytesPerLine())});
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
        if (m_lastPayload != text || now - m_lastTime >= repeatAfterSeconds) {
            m_lastPayload = text;
            m_lastTime = now;
            emit found(*text);
        }
    }
    m_busy.store(false);
}
