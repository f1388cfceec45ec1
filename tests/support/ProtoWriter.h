/*
 * Builds Protocol Buffers wire bytes by hand: a field is a tag followed by a varint or a
 * length-prefixed byte string, and a message is such fields appended to each other.
 * Entry::encode() and batch() produce pieces of a payload, and migrationLink() wraps a payload in
 * a link.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Writes the few Protocol Buffers shapes the import tests need.
namespace ProtoWriter {

// Emits seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC
// 02, and 0 still gives one byte.
inline QByteArray varint(quint64 value)
{
    QByteArray out;
    do {
        quint8 byte = value & 0x7F;
        value >>= 7;
        if (value)
            byte |= 0x80;
        out.append(char(byte));
    } while (value);
    return out;
}

// Field 2 with wire type 2 gives 2 * 8 + 2 = 18, the single byte 12 in hex.
inline QByteArray tag(quint64 field, quint64 wireType) { return varint(field * 8 + wireType); }
inline QByteArray bytesField(quint64 field, const QByteArray& bytes) { return tag(field, 2) + varint(quint64(bytes.size())) + bytes; }
inline QByteArray varintField(quint64 field, quint64 value) { return tag(field, 0) + varint(value); }

struct Entry {
    QByteArray secret = "abc";
    QByteArray name = "alice";
    QByteArray issuer = "Example";
    int algorithm = 1;
    int digits = 1;
    int type = 2;
    qint64 counter = 0;

    // A null byte array, a negative number or a zero counter leaves its field out, while an empty
    // but non-null array is written with length 0.
    QByteArray encode() const
    {
        QByteArray out;
        if (!secret.isNull())
            out += bytesField(1, secret);
        if (!name.isNull())
            out += bytesField(2, name);
        if (!issuer.isNull())
            out += bytesField(3, issuer);
        if (algorithm >= 0)
            out += varintField(4, quint64(algorithm));
        if (digits >= 0)
            out += varintField(5, quint64(digits));
        if (type >= 0)
            out += varintField(6, quint64(type));
        if (counter)
            out += varintField(7, quint64(counter));
        return out;
    }
};

inline QByteArray batch(quint64 size, quint64 index, quint64 id)
{
    return varintField(2, 1) + varintField(3, size) + varintField(4, index) + varintField(5, id);
}

// The link an exporting app puts in its QR code, Base64 percent-encoded as it does.
inline QString migrationLink(const QByteArray& payload)
{
    return QStringLiteral("otpauth-migration://offline?data=")
        + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(payload.toBase64())));
}

}  // namespace ProtoWriter
