#pragma once

#include <QByteArray>

namespace KeldrinCore {

// Appends Protocol Buffers fields to a buffer; the caller owns (and wipes) what it holds.
class ProtoEncoder {
public:
    void varintField(quint64 field, quint64 value)
    {
        varint(field << 3);
        varint(value);
    }
    void bytesField(quint64 field, const QByteArray& value)
    {
        varint((field << 3) | 2);
        varint(quint64(value.size()));
        m_bytes.append(value);
    }
    QByteArray& bytes() { return m_bytes; }

private:
    void varint(quint64 value)
    {
        do {
            quint8 byte = value & 0x7F;
            value >>= 7;
            if (value)
                byte |= 0x80;
            m_bytes.append(char(byte));
        } while (value);
    }

    QByteArray m_bytes;
};

}  // namespace KeldrinCore
