#pragma once

#include <QImage>
#include <QSize>
#include <QVideoFrame>

// Camera frames as small RGB pictures for the preview, converted on the CPU so the preview works
// with every Qt Quick renderer, the software one included.
namespace FramePicture {

// The frame as an RGB32 picture, sampled down by a whole step as far as it still covers `cover`
// (in pixels) at the frame's aspect ratio. A null image when the frame cannot be read.
QImage render(const QVideoFrame& frame, QSize cover);

}  // namespace FramePicture
