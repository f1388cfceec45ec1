/*
 * Walks Protocol Buffers bytes with a single position that every read advances. Length-delimited
 * reads and skips build on the varint reader, so a caller must read or skip a field's content
 * before asking for the next tag.
 */
#include "ProtoReader.h"

namespace KeldrinCore {

ProtoReader::Varint ProtoReader::readVarint()
{
    quint64 value = 0;
    // Nine bytes give 63 bits and the tenth can add only the last one. The lowest group comes
    // first: AC 02 is 44 + (2 << 7) = 300.
    for (int i = 0; i < 10; ++i) {
        if (atEnd()) {
            position = bytes.size();
            return {0, VarintFailure::end};
        }
        const quint8 byte = quint8(bytes[position++]);
        if (i < 9)
            value |= quint64(byte & 0x7F) << (7 * i);
        else
            value |= quint64(byte & 0x01) << 63;
        if (!(byte & 0x80)) {
            if (value >> 63)
                return {0, VarintFailure::tooLarge};
            return {qint64(value), std::nullopt};
        }
    }
    return {0, VarintFailure::tooLong};
}

std::optional<QByteArray> ProtoReader::readLengthDelimited(Varint* lengthOut)
{
    const Varint length = readVarint();
    if (lengthOut)
        *lengthOut = length;
    // Compared with what remains instead of added to the position, so a huge length cannot
    // overflow.
    if (!length.ok() || length.value > remaining())
        return std::nullopt;
    QByteArray field = bytes.mid(position, length.value);
    position += length.value;
    return field;
}

void ProtoReader::skip(qint64 wireType)
{
    switch (wireType) {
    case 0:
        readVarint();
        break;
    case 1:
        position += qMin<qsizetype>(8, remaining());
        break;
    case 2:
        readLengthDelimited();
        break;
    case 5:
        position += qMin<qsizetype>(4, remaining());
        break;
    default:  // group markers and unknown wire types carry no content
        break;
    }
}

}  // namespace KeldrinCore
