#pragma once
// Bounds-checked reading of little-endian values from the bytes of a file: every read past
// the end fails instead of touching memory that is not there.

#include <QByteArray>

namespace kvc::imaging {

class ByteReader {
public:
    explicit ByteReader(const QByteArray& data, qsizetype position = 0)
        : data_(data), pos_(position) {}
    bool ok() const { return ok_; }
    qsizetype position() const { return pos_; }
    qsizetype left() const { return data_.size() - pos_; }
    void seek(qsizetype position) {
        if (position < 0 || position > data_.size())
            ok_ = false;
        else
            pos_ = position;
    }
    quint8 u8() {
        if (pos_ >= data_.size()) {
            ok_ = false;
            return 0;
        }
        return quint8(data_[pos_++]);
    }
    quint16 u16() {
        const quint16 lo = u8();
        return quint16(lo | (quint16(u8()) << 8));
    }
    void skip(qsizetype n) { seek(pos_ + n); }

private:
    const QByteArray& data_;
    qsizetype pos_;
    bool ok_ = true;
};

inline void PutU16(QByteArray& out, int v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

} // namespace kvc::imaging
