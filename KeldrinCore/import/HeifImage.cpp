/*
 * Decodes HEIF bytes to a QImage through libheif, which is bound at run time. One process-wide
 * table of function pointers is filled on first use, and both the file type check and the decoder
 * go through it; when the library or one of its symbols is absent, the check answers false and the
 * decoder gives a null image. Decoding runs in a fixed order: context, primary image handle, size
 * check, pixels. Each libheif object is handed to a unique_ptr once it exists, so an early return
 * frees what was made so far.
 */
#include "HeifImage.h"

#include <libheif/heif.h>

#include <QImageReader>

#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <memory>

namespace KeldrinCore::HeifImage {

namespace {

// libheif and the codecs it brings take a few megabytes: they load with the first image that
// may need them, not with the app.
struct Library {
    // True only when every symbol below was resolved. Callers test it before calling through a
    // pointer, because after a partial load some are null.
    bool loaded = false;
    // decltype does not evaluate its operand, so naming the functions here takes their signatures
    // from the header without making the binary link against libheif.
    decltype(&heif_check_filetype) check_filetype = nullptr;
    decltype(&heif_context_alloc) context_alloc = nullptr;
    decltype(&heif_context_free) context_free = nullptr;
    decltype(&heif_context_set_maximum_image_size_limit) context_set_maximum_image_size_limit = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) context_read_from_memory_without_copy = nullptr;
    decltype(&heif_context_get_primary_image_handle) context_get_primary_image_handle = nullptr;
    decltype(&heif_image_handle_release) image_handle_release = nullptr;
    decltype(&heif_image_handle_get_width) image_handle_get_width = nullptr;
    decltype(&heif_image_handle_get_height) image_handle_get_height = nullptr;
    decltype(&heif_decode_image) decode_image = nullptr;
    decltype(&heif_image_release) image_release = nullptr;
    decltype(&heif_image_get_plane_readonly) image_get_plane_readonly = nullptr;
    decltype(&heif_image_get_width) image_get_width = nullptr;
    decltype(&heif_image_get_height) image_get_height = nullptr;
};

const Library& heif()
{
    // Runs once even when several threads arrive together. A failed load is remembered as well and
    // is not tried again in this process.
    static const Library library = [] {
        Library l;
        // RTLD_NOW makes an unresolved dependency fail here instead of at a later call. The handle
        // is not closed after a successful load, since the stored pointers must stay valid for the
        // life of the process.
        void* handle = dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return l;
        bool complete = true;
        const auto resolve = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
            complete = complete && function;
        };
        resolve(l.check_filetype, "heif_check_filetype");
        resolve(l.context_alloc, "heif_context_alloc");
        resolve(l.context_free, "heif_context_free");
        resolve(l.context_set_maximum_image_size_limit, "heif_context_set_maximum_image_size_limit");
        resolve(l.context_read_from_memory_without_copy, "heif_context_read_from_memory_without_copy");
        resolve(l.context_get_primary_image_handle, "heif_context_get_primary_image_handle");
        resolve(l.image_handle_release, "heif_image_handle_release");
        resolve(l.image_handle_get_width, "heif_image_handle_get_width");
        resolve(l.image_handle_get_height, "heif_image_handle_get_height");
        resolve(l.decode_image, "heif_decode_image");
        resolve(l.image_release, "heif_image_release");
        resolve(l.image_get_plane_readonly, "heif_image_get_plane_readonly");
        resolve(l.image_get_width, "heif_image_get_width");
        resolve(l.image_get_height, "heif_image_get_height");
        l.loaded = complete;
        return l;
    }();
    return library;
}

}  // namespace

bool looksLikeHeif(const QByteArray& data)
{
    // The size tests come first, so that data of an impossible size does not load the library. The
    // upper bound protects the cast to int below.
    if (data.size() < 12 || data.size() > std::numeric_limits<int>::max() || !heif().loaded)
        return false;
    // Everything but a definite no passes, so true does not promise that decodePrimary will
    // succeed.
    return heif().check_filetype(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size()))
        != heif_filetype_no;
}

qint64 maxPixels()
{
    const int megabytes = QImageReader::allocationLimit();
    if (megabytes <= 0)  // Qt's limit switched off: keep libheif's own
        return std::numeric_limits<qint64>::max();
    // A limit of 256 megabytes gives 256 * 1024 * 1024 / 4 = 67,108,864 pixels. The widening comes
    // first so that the product is not computed in int.
    return qint64(megabytes) * 1024 * 1024 / 4;
}

QImage decodePrimary(const QByteArray& data)
{
    const Library& lib = heif();
    if (!lib.loaded)
        return {};
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(lib.context_alloc(), lib.context_free);
    if (!context)
        return {};
    // With 67,108,864 pixels allowed, the side handed to libheif is the square root, 8192.
    const qint64 pixelLimit = maxPixels();
    // libheif limits each side; the side of a square of the allowed pixels, checked at parsing.
    // The exact pixel count is checked below, before decoding.
    if (pixelLimit < std::numeric_limits<qint64>::max())
        lib.context_set_maximum_image_size_limit(
            context.get(), int(std::min<qint64>(qint64(std::sqrt(double(pixelLimit))), std::numeric_limits<int>::max())));
    // The context reads straight from the caller's buffer, so data must outlive it; the context is
    // local and is gone when this function returns.
    if (lib.context_read_from_memory_without_copy(context.get(), data.constData(), size_t(data.size()), nullptr).code
        != heif_error_Ok)
        return {};

    heif_image_handle* rawHandle = nullptr;
    if (lib.context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle, lib.image_handle_release);
    // Widened before multiplying: 65536 x 65536 would overflow an int and could slip past the
    // limit.
    const qint64 declared = qint64(lib.image_handle_get_width(handle.get())) * lib.image_handle_get_height(handle.get());
    if (declared <= 0 || declared > pixelLimit)
        return {};

    heif_image* rawImage = nullptr;
    // Interleaved RGBA yields a single plane of four bytes a pixel, the layout Format_RGBA8888
    // expects below.
    if (lib.decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
        != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, lib.image_release);

    // Rows may be padded, so the stride libheif reports is passed on instead of width * 4.
    int stride = 0;
    const uint8_t* pixels = lib.image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // Taken from the decoded plane and not from the handle, so that the QImage matches the memory
    // it wraps.
    const int width = lib.image_get_width(image.get(), heif_channel_interleaved);
    const int height = lib.image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return {};
    // Copy out: the pixels belong to the heif image freed on return.
    return QImage(pixels, width, height, stride, QImage::Format_RGBA8888).copy();
}

}  // namespace KeldrinCore::HeifImage
