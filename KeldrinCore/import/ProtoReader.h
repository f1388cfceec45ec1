#pragma once

#include <QByteArray>

#include <optional>

namespace KeldrinCore {

// Reads the Protocol Buffers wire format over a copy of the payload. Every read stays
// inside the data; a failed read leaves the position where the failure was found.
struct ProtoReader {
    enum class VarintFailure {
        end,      // the data ended while a continuation was announced; position at the end
        tooLong,  // ten bytes and still continued; position after the tenth
        tooLarge  // 2^63 or more, which no field can hold; position after the varint
    };
    struct Varint {
        qint64 value = 0;
        std::optional<VarintFailure> failure;
        bool ok() const { return !failure; }
    };

    struct Tag {
        qint64 field = 0;
        qint64 wireType = 0;
    };

    QByteArray bytes;
    qsizetype position = 0;

    explicit ProtoReader(QByteArray data) : bytes(std::move(data)) {}

    bool atEnd() const { return position >= bytes.size(); }
    qsizetype remaining() const { return atEnd() ? 0 : bytes.size() - position; }

    Varint readVarint();
    // The next field's number and wire type; none at the end or when the tag cannot be read.
    std::optional<Tag> readTag()
    {
        if (atEnd())
            return std::nullopt;
        const Varint tag = readVarint();
        if (!tag.ok())
            return std::nullopt;
        return Tag{tag.value / 8, tag.value % 8};
    }
    // A varint's value, or `fallback` when it cannot be read.
    qint64 readVarintOr(qint64 fallback)
    {
        const Varint varint = readVarint();
        return varint.ok() ? varint.value : fallback;
    }
    // Reads a length and the bytes it announces. When the length cannot be read, or the bytes
    // would reach past the end, returns none with the position right after the length.
    std::optional<QByteArray> readLengthDelimited(Varint* length = nullptr);
    // Steps over a field that is not read, by its wire type.
    void skip(qint64 wireType);
};

}  // namespace KeldrinCore
