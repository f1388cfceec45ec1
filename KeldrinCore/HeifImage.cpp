/*
 * Recognises HEIF data and decodes its primary image into a QImage that owns its pixels.
 * decodePrimary() applies the limit from maxPixels() first as a side length while parsing, then as
 * a pixel count before the costly decode. A failure at any step gives a null QImage, and
 * unique_ptr holds the libheif objects so that early returns free them.
 */
#include "HeifImage.h"

#include <libheif/heif.h>

#include <QImageReader>

#include <cmath>
#include <limits>
#include <memory>

namespace KeldrinCore::HeifImage {

bool looksLikeHeif(const QByteArray& data)
{
    // The length is passed to libheif as an int, so data too long for one is turned away before
    // the cast could truncate it.
    if (data.size() < 12 || data.size() > std::numeric_limits<int>::max())
        return false;
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()))
        != heif_filetype_no;
}

qint64 maxPixels()
{
    const int megabytes = QImageReader::allocationLimit();
    if (megabytes <= 0)  // Qt's limit switched off: keep libheif's own
        return std::numeric_limits<qint64>::max();
    // Four bytes per RGBA pixel: a limit of 256 MB gives 256 * 1024 * 1024 / 4 = 67108864 pixels,
    // a square of 8192 a side.
    return qint64(megabytes) * 1024 * 1024 / 4;
}

QImage decodePrimary(const QByteArray& data)
{
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context)
        return {};
    const qint64 pixelLimit = maxPixels();
    // libheif limits each side; the side of a square of the allowed pixels, checked at parsing.
    // The exact pixel count is checked below, before decoding.
    if (pixelLimit < std::numeric_limits<qint64>::max())
        heif_context_set_maximum_image_size_limit(
            context.get(), int(std::min<qint64>(qint64(std::sqrt(double(pixelLimit))), std::numeric_limits<int>::max())));
    // The context reads from `data` in place, so those bytes must stay unchanged until the context
    // is freed on return.
    if (heif_context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()), nullptr).code
        != heif_error_Ok)
        return {};

    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle, heif_image_handle_release);
    // Widened before multiplying, since 65536 by 65536 would overflow an int.
    const qint64 declared = qint64(heif_image_handle_get_width(handle.get())) * heif_image_handle_get_height(handle.get());
    if (declared <= 0 || declared > pixelLimit)
        return {};

    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);

    // Rows may be padded, so libheif's own stride is handed to QImage instead of width * 4.
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return {};
    // Copy out: the pixels belong to the heif image freed on return.
    return QImage(pixels, width, height, stride, QImage::Format_RGBA8888).copy();
}

}  // namespace KeldrinCore::HeifImage
