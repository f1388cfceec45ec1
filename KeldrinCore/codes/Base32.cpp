/*
 * Converts between bytes and Base32 text through a small bit accumulator: decoding takes in five
 * bits per symbol and gives out eight, encoding does the reverse. Decoding upper-cases the text
 * and walks it as code points, and zeroes the accumulator and the list of points before returning,
 * after an invalid symbol too.
 */
#include "Base32.h"

#include "Text.h"
#include "Wipe.h"

#include <QList>

#include <string.h>

namespace KeldrinCore::Base32 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

int valueOf(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return int(c - U'A');
    if (c >= U'2' && c <= U'7')
        return int(c - U'2') + 26;
    return -1;
}

}  // namespace

std::optional<QByteArray> decode(const QString& text)
{
    // Any code point other than the alphabet, "=" and space makes the text invalid, and a
    // combining mark can only join a removed or invalid character, so code points suffice.
    QString upper = Text::upper(text);
    QList<uint> points = upper.toUcs4();
    release(upper);
    std::optional<QByteArray> output(std::in_place);
    output->reserve(points.size() * 5 / 8);
    quint32 accumulator = 0;
    int bits = 0;
    for (const char32_t c : std::as_const(points)) {
        if (c == U'=' || c == U' ')
            continue;
        const int value = valueOf(c);
        if (value < 0) {
            // Wiped before the reset, which would free the buffer with the decoded bytes still in
            // it.
            wipe(*output);
            output.reset();
            break;
        }
        // At most 7 bits wait here before a symbol adds 5, so the 13-bit mask drops only bits
        // already output. "MY" is 12 and 24: 12 * 32 + 24 = 408, and 408 >> 2 = 102, the byte "f".
        accumulator = ((accumulator << 5) | quint32(value)) & 0x1FFF;
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            output->append(char((accumulator >> bits) & 0xFF));
        }
    }
    explicit_bzero(&accumulator, sizeof accumulator);
    if (!points.isEmpty())
        explicit_bzero(points.data(), size_t(points.size()) * sizeof(uint));
    // Text without any symbols gives an empty array, not none.
    return output;
}

QString encode(const QByteArray& bytes)
{
    QString text;
    text.reserve((bytes.size() * 8 + 4) / 5);
    quint32 accumulator = 0;
    int bits = 0;
    for (const char byte : bytes) {
        accumulator = ((accumulator << 8) | quint8(byte)) & 0xFFF;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            text.append(QLatin1Char(alphabet[(accumulator >> bits) & 31]));
        }
    }
    // The last bits are filled with zeros on the right: byte 0x66 writes "M", keeps 3 bits, and
    // shifting by 2 gives 24, "Y".
    if (bits > 0)
        text.append(QLatin1Char(alphabet[(accumulator << (5 - bits)) & 31]));
    return text;
}

}  // namespace KeldrinCore::Base32
