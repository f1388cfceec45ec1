#pragma once

#include <QVideoFrameFormat>

// How a camera frame's pixels lie in memory, for the code that reads them without a conversion:
// the QR scanner and the preview share this one table.
namespace FrameLayout {

enum class Kind {
    unknown,     // left to Qt's own conversion
    lumaPlanes,  // plane 0 is a full-size luma plane, one byte a pixel
    packedYuv,   // 4:2:2 in one plane, two bytes a pixel
    packedRgb,   // four bytes a pixel
};

// Where the chroma of a luma-plane layout is.
enum class Chroma {
    none,          // grey only
    interleavedUV, // plane 1 holds U V pairs (NV12)
    interleavedVU, // plane 1 holds V U pairs (NV21)
    planarUV,      // U in plane 1, V in plane 2
    planarVU,      // V in plane 1, U in plane 2
    unread,        // a layout whose chroma nothing here reads
};

// The order of the four bytes of a packed RGB pixel in memory; X is alpha or padding.
enum class ByteOrder { bgrx, xrgb, rgbx, xbgr };

struct Layout {
    Kind kind = Kind::unknown;
    Chroma chroma = Chroma::none;     // lumaPlanes
    int chromaRowShift = 1;           // lumaPlanes: 1 when chroma rows are halved (4:2:0), else 0
    int lumaOffset = 0;               // packedYuv: the first luma byte, 0 for YUYV, 1 for UYVY
    ByteOrder order = ByteOrder::bgrx; // packedRgb
};

Layout of(QVideoFrameFormat::PixelFormat format);

}  // namespace FrameLayout
