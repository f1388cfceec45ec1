/*
 * Maps a Qt pixel format to the description by which the picture renderer and the QR reader find
 * samples in a mapped frame. It is a pure lookup without state: each case names just the fields
 * that differ from the defaults in Layout, and the callers branch on kind before they read the
 * fields that belong to it.
 */
#include "FrameLayout.h"

namespace FrameLayout {

Layout of(QVideoFrameFormat::PixelFormat format)
{
    switch (format) {
    case QVideoFrameFormat::Format_Y8:
        return {.kind = Kind::lumaPlanes, .chroma = Chroma::none};
    case QVideoFrameFormat::Format_NV12:
        return {.kind = Kind::lumaPlanes, .chroma = Chroma::interleavedUV};
    case QVideoFrameFormat::Format_NV21:
        return {.kind = Kind::lumaPlanes, .chroma = Chroma::interleavedVU};
    case QVideoFrameFormat::Format_YUV420P:
        return {.kind = Kind::lumaPlanes, .chroma = Chroma::planarUV};
    case QVideoFrameFormat::Format_YUV422P:
        // Chroma rows are not halved here, so luma row 5 takes chroma row 5; with the default
        // shift of 1 it would take row 2.
        return {.kind = Kind::lumaPlanes, .chroma = Chroma::planarUV, .chromaRowShift = 0};
    case QVideoFrameFormat::Format_YV12:
        return {.kind = Kind::lumaPlanes, .chroma = Chroma::planarVU};
    // Still lumaPlanes, so the QR reader can use plane 0, while the picture renderer gives up on
    // unread chroma and falls back to Qt's conversion.
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
        return {.kind = Kind::lumaPlanes, .chroma = Chroma::unread};
    case QVideoFrameFormat::Format_YUYV:
        return {.kind = Kind::packedYuv, .lumaOffset = 0};
    case QVideoFrameFormat::Format_UYVY:
        return {.kind = Kind::packedYuv, .lumaOffset = 1};
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
    case QVideoFrameFormat::Format_BGRX8888:
        return {.kind = Kind::packedRgb, .order = ByteOrder::bgrx};
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
        return {.kind = Kind::packedRgb, .order = ByteOrder::xrgb};
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        return {.kind = Kind::packedRgb, .order = ByteOrder::rgbx};
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
        return {.kind = Kind::packedRgb, .order = ByteOrder::xbgr};
    default:
        // The default kind is unknown, which sends both callers to QVideoFrame::toImage().
        return {};
    }
}

}  // namespace FrameLayout
