/*
 * Turns QImages into the bytes of an encoded file, held in memory so that nothing touches the
 * disk. One function hands the work to Qt's own writers, one lays out a TIFF by hand and one
 * drives libheif. The functions share no state, and each first converts to the pixel layout it
 * needs or leaves that to Qt.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QtEndian>

#include <libheif/heif.h>

// Image files that Qt cannot write itself, built byte by byte for the decoder's tests.
namespace ImageFiles {

// A quality of -1 selects the default of Qt's writer for that format.
inline QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Uncompressed 8-bit grey TIFF with one page per image.
inline QByteArray multiPageTiff(const QList<QImage>& pages)
{
    // The explicit length keeps the NUL bytes, which would otherwise end the string.
    QByteArray out("II*\0\0\0\0\0", 8);
    qsizetype previousNextField = 4;  // where the offset of the next IFD goes
    // Asks for out.data() on each call, because appending may move the buffer.
    const auto put32 = [&out](qsizetype at, quint32 value) { qToLittleEndian(value, out.data() + at); };
    for (const QImage& page : pages) {
        const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
        const quint32 pixels = quint32(out.size());
        for (int y = 0; y < grey.height(); ++y)
            out.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
        // TIFF wants each IFD on an even offset. A 3x1 first page fills bytes 8 to 10, is padded
        // to 12, and its IFD starts there.
        if (out.size() % 2)
            out.append('\0');
        put32(previousNextField, quint32(out.size()));
        struct Entry { quint16 tag, type; quint32 count, value; };
        const quint32 w = quint32(grey.width()), h = quint32(grey.height());
        // Entries must stay in ascending tag order. Each page is a single strip, so its byte count
        // is w * h, without the padding byte.
        const Entry entries[] = {{256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                                 {273, 4, 1, pixels}, {277, 3, 1, 1}, {278, 4, 1, h}, {279, 4, 1, w * h}};
        QByteArray ifd(2 + int(std::size(entries)) * 12 + 4, '\0');
        qToLittleEndian(quint16(std::size(entries)), ifd.data());
        for (size_t i = 0; i < std::size(entries); ++i) {
            char* e = ifd.data() + 2 + i * 12;
            qToLittleEndian(entries[i].tag, e);
            qToLittleEndian(entries[i].type, e + 2);
            qToLittleEndian(entries[i].count, e + 4);
            // Type 3 is a 16-bit value, stored in the first two bytes of the four-byte field.
            if (entries[i].type == 3)
                qToLittleEndian(quint16(entries[i].value), e + 8);
            else
                qToLittleEndian(entries[i].value, e + 8);
        }
        // Taken before the append: with the IFD at 12 and 114 bytes long, this gives 122. The last
        // page's field stays zero, which ends the chain.
        previousNextField = out.size() + ifd.size() - 4;
        out.append(ifd);
    }
    return out;
}

// HEIC through libheif's HEVC encoder; empty when this machine's libheif cannot encode.
inline QByteArray heic(const QImage& source)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    QByteArray out;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_image* image = nullptr;
        heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
        heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Copied by row, since libheif's stride may exceed width * 3.
        for (int y = 0; y < rgb.height(); ++y)
            memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        if (heif_context_encode_image(context, image, encoder, nullptr, nullptr).code == heif_error_Ok) {
            // The lambda captures nothing, so it converts to a C callback; `out` reaches it as the
            // sink.
            heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* sink) {
                                   static_cast<QByteArray*>(sink)->append(static_cast<const char*>(data), qsizetype(size));
                                   return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                               }};
            heif_context_write(context, &writer, &out);
        }
        heif_image_release(image);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return out;
}

}  // namespace ImageFiles
