/*
 * Searches video frames for a QR text beginning with "otpauth" and emits it. analyze() hands each
 * frame to findLink(), which gives the mapped pixels straight to the decoder where their layout
 * suits it and converts the frame to an image otherwise. What is found then passes a repeat check
 * against the last emitted text and its time.
 */
#include "QrFrameAnalyzer.h"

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

// Goes through all codes in the picture, so an unrelated one beside the wanted link does not hide
// it. The prefix check is case-sensitive.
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

// The decoder needs no alpha, so alpha, premultiplied and padded variants of one byte order share
// a layout. None sends the caller to the slower image conversion.
std::optional<ZXing::ImageFormat> packedFormat(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
    case QVideoFrameFormat::Format_BGRX8888:
        return ZXing::ImageFormat::BGRX;
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
        return ZXing::ImageFormat::XRGB;
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        return ZXing::ImageFormat::RGBX;
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
        return ZXing::ImageFormat::XBGR;
    default:
        return std::nullopt;
    }
}

}  // namespace

QrFrameAnalyzer::QrFrameAnalyzer(Clock clock, QObject* parent) : QObject(parent), m_clock(std::move(clock)) {}

std::optional<QString> QrFrameAnalyzer::findLink(const QVideoFrame& source)
{
    // map() needs a non-const frame; this copy shares the pixel buffer with source.
    QVideoFrame frame = source;
    if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly))
        return std::nullopt;
    const int width = frame.width();
    const int height = frame.height();
    std::optional<QString> text;
    switch (frame.pixelFormat()) {
    // Planar and semi-planar YUV start with a full-size luma plane: exactly what the detector reads.
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
    case QVideoFrameFormat::Format_Y8:
        text = firstLink({frame.bits(0), width, height, ZXing::ImageFormat::Lum, frame.bytesPerLine(0)});
        break;
    // Packed 4:2:2: every other byte is luma.
    case QVideoFrameFormat::Format_YUYV:
        // The last argument is the pixel stride: the bytes run Y U Y V, so luma sits at offsets 0,
        // 2, 4.
        text = firstLink({frame.bits(0), width, height, ZXing::ImageFormat::Lum, frame.bytesPerLine(0), 2});
        break;
    case QVideoFrameFormat::Format_UYVY:
        // Here the bytes run U Y V Y, so reading starts one byte in and takes offsets 1, 3, 5.
        text = firstLink({frame.bits(0) + 1, width, height, ZXing::ImageFormat::Lum, frame.bytesPerLine(0), 2});
        break;
    default:
        if (const auto format = packedFormat(frame.pixelFormat())) {
            text = firstLink({frame.bits(0), width, height, *format, frame.bytesPerLine(0)});
        } else {
            // Unmapped first, since toImage() maps the shared buffer itself.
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
        // A different text passes at once, the same one only after repeatAfterSeconds. Suppressed
        // sightings leave m_lastTime alone, so a code held in view is emitted again periodically.
        if (m_lastPayload != text || now - m_lastTime >= repeatAfterSeconds) {
            m_lastPayload = text;
            m_lastTime = now;
            emit found(*text);
        }
    }
    // Reached with or without a find; if the flag stayed set, the camera controller would drop
    // every later frame.
    m_busy.store(false);
}
