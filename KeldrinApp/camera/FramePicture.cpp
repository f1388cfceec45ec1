/*
 * Turns a camera frame into an RGB32 picture by reading every step-th pixel of every step-th row
 * straight from the mapped planes. render() picks the step, maps the frame and hands it to
 * renderMapped(), which chooses a reader by the frame's layout. A null image from there means the
 * layout has no reader, and Qt's own conversion takes over. Rotation and mirroring come last, on
 * the already reduced picture.
 */
#include "FramePicture.h"

#include "FrameLayout.h"

#include <QTransform>

#include <algorithm>

namespace {

// Fixed-point (×256) YUV to RGB coefficients.
struct Coefficients {
    int luma;     // scale of Y
    int lumaBias; // 16 for video range, 0 for full range
    int rV, gU, gV, bU;
};

// Picks the row by range and colour space; every colour space other than BT.709 shares the second
// set, an unspecified one included. In video range luma is stretched: Y 235 gives 298 * (235 - 16)
// = 65262, which toRgb() rounds to 255, and Y 16 gives 0.
Coefficients coefficients(const QVideoFrameFormat& format)
{
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    const bool bt709 = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
    if (bt709)
        return full ? Coefficients{256, 0, 403, 48, 120, 475} : Coefficients{298, 16, 459, 55, 136, 541};
    return full ? Coefficients{256, 0, 359, 88, 183, 454} : Coefficients{298, 16, 409, 100, 208, 516};
}

// Chroma is centred on 128, so u = v = 128 yields pure grey. Adding 128 before the shift by 8
// rounds to nearest instead of down, and the clamp is needed because strong chroma can push a
// channel below 0 or above 255.
inline QRgb toRgb(const Coefficients& k, int y, int u, int v)
{
    const int c = k.luma * (y - k.lumaBias);
    const int d = u - 128;
    const int e = v - 128;
    const int r = std::clamp((c + k.rV * e + 128) >> 8, 0, 255);
    const int g = std::clamp((c - k.gU * d - k.gV * e + 128) >> 8, 0, 255);
    const int b = std::clamp((c + k.bU * d + 128) >> 8, 0, 255);
    return qRgb(r, g, b);
}

// Where to find the chroma of a pixel, relative to plane starts, for the layouts cameras send.
struct Chroma {
    const uchar* u = nullptr;
    const uchar* v = nullptr;
    int uStride = 0, vStride = 0;
    int pixelStep = 1;      // bytes between horizontally neighbouring chroma samples
    int verticalShift = 1;  // 1 for 4:2:0, 0 for 4:2:2
};

// Expects a mapped frame and chroma pointers into its planes. One chroma sample serves two
// neighbouring columns, hence x >> 1: with NV12, x = 5 gives c = 4, so U is read at byte 4 of the
// chroma row and V at byte 5, as the v pointer starts one byte later. The division drops leftover
// columns and rows, which keeps x and y inside the frame.
QImage renderYuvPlanar(const QVideoFrame& frame, int step, const Coefficients& k, const Chroma& chroma)
{
    const int width = frame.width() / step;
    const int height = frame.height() / step;
    QImage image(width, height, QImage::Format_RGB32);
    const uchar* luma = frame.bits(0);
    const int lumaStride = frame.bytesPerLine(0);
    for (int row = 0; row < height; ++row) {
        const int y = row * step;
        // Strides come from the frame since rows may be padded beyond the width; widening to
        // qsizetype before the multiplication keeps the offset from overflowing int.
        const uchar* lumaLine = luma + qsizetype(y) * lumaStride;
        const uchar* uLine = chroma.u + qsizetype(y >> chroma.verticalShift) * chroma.uStride;
        const uchar* vLine = chroma.v + qsizetype(y >> chroma.verticalShift) * chroma.vStride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < width; ++column) {
            const int x = column * step;
            const int c = (x >> 1) * chroma.pixelStep;
            out[column] = toRgb(k, lumaLine[x], uLine[c], vLine[c]);
        }
    }
    return image;
}

// Packed 4:2:2: Y0 U Y1 V (YUYV) or U Y0 V Y1 (UYVY).
QImage renderYuvPacked(const QVideoFrame& frame, int step, const Coefficients& k, bool lumaFirst)
{
    const int width = frame.width() / step;
    const int height = frame.height() / step;
    QImage image(width, height, QImage::Format_RGB32);
    const int stride = frame.bytesPerLine(0);
    const int lumaOffset = lumaFirst ? 0 : 1;
    const int uOffset = lumaFirst ? 1 : 0;
    const int vOffset = lumaFirst ? 3 : 2;
    for (int row = 0; row < height; ++row) {
        const uchar* line = frame.bits(0) + qsizetype(row * step) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < width; ++column) {
            const int x = column * step;
            // Two pixels share four bytes. For x = 3 the group starts at byte 4; YUYV then has its
            // luma at byte 6, U at 5 and V at 7, while UYVY has them at 7, 4 and 6.
            const uchar* pair = line + (x >> 1) * 4;
            out[column] = toRgb(k, line[x * 2 + lumaOffset], pair[uOffset], pair[vOffset]);
        }
    }
    return image;
}

// The QImage format that reads these pixels as they lie; none where Qt has no such format.
std::optional<QImage::Format> imageFormat(const FrameLayout::Layout& layout)
{
    if (layout.kind == FrameLayout::Kind::lumaPlanes && layout.chroma == FrameLayout::Chroma::none)
        return QImage::Format_Grayscale8;
    if (layout.kind != FrameLayout::Kind::packedRgb)
        return std::nullopt;
    switch (layout.order) {
    case FrameLayout::ByteOrder::bgrx:
        return QImage::Format_RGB32;  // B G R X in memory on little-endian machines
    case FrameLayout::ByteOrder::rgbx:
        return QImage::Format_RGBX8888;
    default:
        // xrgb and xbgr end here, which makes renderMapped() return a null image and render() use
        // Qt's conversion.
        return std::nullopt;
    }
}

// Must run while the frame is mapped, and the result must own its pixels because render() unmaps
// straight afterwards. A null image means that no reader fits, not that the frame is broken.
QImage renderMapped(const QVideoFrame& frame, int step)
{
    const Coefficients k = coefficients(frame.surfaceFormat());
    const FrameLayout::Layout layout = FrameLayout::of(frame.pixelFormat());
    const int shift = layout.chromaRowShift;
    // Packed and unknown kinds are treated as having no chroma planes, so they leave the switch
    // together with grey frames and are sorted out below it.
    switch (layout.kind == FrameLayout::Kind::lumaPlanes ? layout.chroma : FrameLayout::Chroma::none) {
    case FrameLayout::Chroma::interleavedUV:
    case FrameLayout::Chroma::interleavedVU: {
        const bool uFirst = layout.chroma == FrameLayout::Chroma::interleavedUV;
        const uchar* pairs = frame.bits(1);
        return renderYuvPlanar(frame, step, k,
                               {uFirst ? pairs : pairs + 1, uFirst ? pairs + 1 : pairs, frame.bytesPerLine(1),
                                frame.bytesPerLine(1), 2, shift});
    }
    case FrameLayout::Chroma::planarUV:
    case FrameLayout::Chroma::planarVU: {
        const bool uFirst = layout.chroma == FrameLayout::Chroma::planarUV;
        const int u = uFirst ? 1 : 2;
        const int v = uFirst ? 2 : 1;
        return renderYuvPlanar(frame, step, k, {frame.bits(u), frame.bits(v), frame.bytesPerLine(u), frame.bytesPerLine(v), 1, shift});
    }
    case FrameLayout::Chroma::unread:
        return {};
    case FrameLayout::Chroma::none:
        break;
    }
    if (layout.kind == FrameLayout::Kind::packedYuv)
        return renderYuvPacked(frame, step, k, layout.lumaOffset == 0);
    const auto format = imageFormat(layout);
    if (!format)
        return {};
    // This image only borrows the frame's memory. At step 1 the explicit copy() is essential:
    // convertToFormat() on an image that is already RGB32 would share the borrowed buffer, which
    // is gone after unmap().
    const QImage wrapped(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), *format);
    const QImage sampled = step == 1 ? wrapped.copy()
                                     : wrapped.scaled(frame.width() / step, frame.height() / step,
                                                      Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return sampled.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

namespace FramePicture {

QImage render(const QVideoFrame& source, QSize cover)
{
    if (!source.isValid() || source.width() <= 0 || source.height() <= 0)
        return {};
    // The largest whole step that keeps the picture at least as large as the area it fills.
    const int limit = std::min(source.width() / std::max(1, cover.width()), source.height() / std::max(1, cover.height()));
    // A 1920 by 1080 frame covering 400 by 300 allows 4 across and 3 down, so the step is 3 and
    // the picture 640 by 360. A frame smaller than the area gets step 1 and is never enlarged
    // here.
    const int step = std::max(1, limit);

    // Mapping needs a non-const frame; the copy is a cheap handle to the same video buffer.
    QVideoFrame frame = source;
    QImage image;
    if (frame.map(QVideoFrame::ReadOnly)) {
        image = renderMapped(frame, step);
        frame.unmap();
    }
    // Reached both when mapping failed and when renderMapped() had no reader for the layout.
    if (image.isNull()) {
        // Anything else (a GPU frame, a rare layout): let Qt convert it.
        image = source.toImage();
        if (image.isNull())
            return {};
        image = image.scaled(image.width() / step, image.height() / step, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .convertToFormat(QImage::Format_RGB32);
    }
    QTransform transform;
    // The enum's values are the degrees themselves, so the cast gives the angle directly.
    transform.rotate(int(source.rotationAngle()));
    if (source.mirrored() || source.surfaceFormat().isMirrored())
        transform.scale(-1, 1);
    return transform.isIdentity() ? image : image.transformed(transform);
}

}  // namespace FramePicture
