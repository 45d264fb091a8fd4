/*
 * Reads and writes an object's properties as a binary stream. The stream holds the signature
 * "TPF0", a class name, an empty object name, name/value pairs ended by an empty name, and an
 * empty child list. The object lists its fields through visitProperties. Writer encodes each field
 * as it is visited. Reading first runs an Indexer that maps lowercased names to typed pointers,
 * then parses each value with a bounds-checked Cursor and assigns it only if its tag suits the
 * field's kind. An unknown name, an unexpected tag or truncated input makes ReadComponent return
 * false, but fields assigned before the failure keep their new values.
 */
#include "component_stream.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>

#include <array>
#include <limits>
#include <map>
#include <optional>

namespace kvc {
namespace {

// The one-byte value kinds this code writes or accepts; readValue rejects every other tag, tagNull
// included.
enum Tag : quint8 {
    tagNull = 0x00,
    tagInt8 = 0x02,
    tagInt16 = 0x03,
    tagInt32 = 0x04,
    tagString = 0x06,
    tagIdent = 0x07,
    tagFalse = 0x08,
    tagTrue = 0x09,
    tagSet = 0x0B,
    tagLString = 0x0C,
    tagWString = 0x12,
    tagUtf8String = 0x14,
};

struct NamedColor {
    const char* name;
    TColor value;
};

// System colours are an index with the top bit set: sys(5) is 0x80000005, which is negative as a
// TColor.
constexpr TColor sys(int index) {
    return static_cast<TColor>(0x80000000u + index);
}

// Colours written as identifiers rather than numbers; lookups in both directions take the first
// match in this order.
constexpr std::array<NamedColor, 52> kNamedColors{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", sys(0)},
    {"clBackground", sys(1)},
    {"clActiveCaption", sys(2)},
    {"clInactiveCaption", sys(3)},
    {"clMenu", sys(4)},
    {"clWindow", sys(5)},
    {"clWindowFrame", sys(6)},
    {"clMenuText", sys(7)},
    {"clWindowText", sys(8)},
    {"clCaptionText", sys(9)},
    {"clActiveBorder", sys(10)},
    {"clInactiveBorder", sys(11)},
    {"clAppWorkSpace", sys(12)},
    {"clHighlight", sys(13)},
    {"clHighlightText", sys(14)},
    {"clBtnFace", sys(15)},
    {"clBtnShadow", sys(16)},
    {"clGrayText", sys(17)},
    {"clBtnText", sys(18)},
    {"clInactiveCaptionText", sys(19)},
    {"clBtnHighlight", sys(20)},
    {"cl3DDkShadow", sys(21)},
    {"cl3DLight", sys(22)},
    {"clInfoText", sys(23)},
    {"clInfoBk", sys(24)},
    {"clHotLight", sys(26)},
    {"clGradientActiveCaption", sys(27)},
    {"clGradientInactiveCaption", sys(28)},
    {"clMenuHighlight", sys(29)},
    {"clMenuBar", sys(30)},
}};

// The set members, in the order fontStyles writes them.
constexpr std::array<std::pair<const char*, FontStyle>, 4> kFontStyleNames{{
    {"fsBold", fsBold},
    {"fsItalic", fsItalic},
    {"fsUnderline", fsUnderline},
    {"fsStrikeOut", fsStrikeOut},
}};

bool equalsIgnoreCase(const QByteArray& a, const char* b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- writing

class Writer final : public PropertyVisitor {
public:
    QByteArray out;

    // One length byte, then at most 255 bytes; longer input is cut to fit. An empty string is a
    // single zero byte, which is also the stream's list terminator.
    void shortString(const QByteArray& s) {
        const QByteArray cut = s.left(255);
        out.append(char(cut.size()));
        out.append(cut);
    }
    // Little-endian two's complement: -2 becomes FE FF FF FF.
    void int32le(qint32 v) {
        const quint32 u = static_cast<quint32>(v);
        for (int i = 0; i < 4; ++i)
            out.append(char((u >> (8 * i)) & 0xFF));
    }
    // Uses the smallest width that holds the value. 100 becomes 02 64, 300 becomes 03 2C 01, and
    // 70000 becomes 04 70 11 01 00.
    void intValue(qint32 v) {
        if (v >= -128 && v <= 127) {
            out.append(char(tagInt8));
            out.append(char(qint8(v)));
        } else if (v >= -32768 && v <= 32767) {
            out.append(char(tagInt16));
            const quint16 u = static_cast<quint16>(qint16(v));
            out.append(char(u & 0xFF));
            out.append(char(u >> 8));
        } else {
            out.append(char(tagInt32));
            int32le(v);
        }
    }

    void integer(const char* name, qint32& value) override {
        shortString(name);
        intValue(value);
    }
    void boolean(const char* name, bool& value) override {
        shortString(name);
        out.append(char(value ? tagTrue : tagFalse));
    }
    // A named colour is written as its identifier (clRed as tagIdent "clRed"); any other value is
    // written as a plain integer.
    void colour(const char* name, TColor& value) override {
        shortString(name);
        const QByteArray ident = ColorToIdent(value);
        if (ident.isEmpty()) {
            intValue(value);
        } else {
            out.append(char(tagIdent));
            shortString(ident);
        }
    }
    // Empty text is not written at all, so a later read leaves that field as it was. Otherwise
    // UTF-8 is used only when it takes fewer bytes than UTF-16. "aé" is 3 bytes against 4, so it
    // goes as UTF-8. "é" is 2 against 2, and one CJK character is 3 against 2, so both go as
    // UTF-16.
    void text(const char* name, QString& value) override {
        if (value.isEmpty())
            return;
        shortString(name);
        const QByteArray utf8 = value.toUtf8();
        const qsizetype units = value.size();
        if (utf8.size() < 2 * units) {
            const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                           [](char c) { return (quint8(c) & 0x80) == 0; });
            if (!ascii) {
                out.append(char(tagUtf8String));
                int32le(qint32(utf8.size()));
            } else if (utf8.size() <= 255) {
                out.append(char(tagString));
                out.append(char(utf8.size()));
            } else {
                out.append(char(tagLString));
                int32le(qint32(utf8.size()));
            }
            out.append(utf8);
        } else {
            // Count of UTF-16 units, then each unit with its low byte first.
            out.append(char(tagWString));
            int32le(qint32(units));
            for (const QChar c : value) {
                out.append(char(c.unicode() & 0xFF));
                out.append(char(c.unicode() >> 8));
            }
        }
    }
    // The names of the styles present, ended by an empty name (a zero byte).
    void fontStyles(const char* name, FontStyles& value) override {
        shortString(name);
        out.append(char(tagSet));
        for (const auto& [member, bit] : kFontStyleNames)
            if (value & bit)
                shortString(member);
        out.append(char(0));
    }
};

// ---------------------------------------------------------------- reading

enum class Kind { Integer, Boolean, Colour, Text, FontStyles };

// kind tells assign which type `target` points to.
struct Slot {
    Kind kind;
    void* target;
};

// Collects a case-insensitive name → slot index of the target's properties.
class Indexer final : public PropertyVisitor {
public:
    // Keys are lowercased. emplace keeps the first field when two names differ only in case.
    std::map<QByteArray, Slot> byName;
    void add(const char* name, Kind kind, void* target) {
        byName.emplace(QByteArray(name).toLower(), Slot{kind, target});
    }
    void integer(const char* n, qint32& v) override { add(n, Kind::Integer, &v); }
    void boolean(const char* n, bool& v) override { add(n, Kind::Boolean, &v); }
    void colour(const char* n, TColor& v) override { add(n, Kind::Colour, &v); }
    void text(const char* n, QString& v) override { add(n, Kind::Text, &v); }
    void fontStyles(const char* n, FontStyles& v) override { add(n, Kind::FontStyles, &v); }
};

// A bounds-checked cursor over the input; every read fails instead of running past the end.
class Cursor {
public:
    // Keeps a reference, so the data must outlive the cursor.
    explicit Cursor(const QByteArray& data) : data_(data) {}

    bool atEnd() const { return pos_ >= data_.size(); }
    qsizetype remaining() const { return data_.size() - pos_; }

    std::optional<quint8> byte() {
        if (atEnd())
            return std::nullopt;
        return quint8(data_[pos_++]);
    }
    std::optional<quint8> peek() const {
        if (atEnd())
            return std::nullopt;
        return quint8(data_[pos_]);
    }
    // A negative or too-large count fails without moving the position.
    std::optional<QByteArray> bytes(qint64 count) {
        if (count < 0 || count > remaining())
            return std::nullopt;
        QByteArray out = data_.mid(pos_, count);
        pos_ += count;
        return out;
    }
    // Reads 1, 2 or 4 bytes and sign-extends them by xor and subtract. For width 2 and bytes FE
    // FF: u is 0xFFFE, xor 0x8000 gives 0x7FFE (32766), and minus 32768 gives -2.
    std::optional<qint64> intLE(int width) {
        const auto raw = bytes(width);
        if (!raw)
            return std::nullopt;
        quint64 u = 0;
        for (int i = 0; i < width; ++i)
            u |= quint64(quint8((*raw)[i])) << (8 * i);
        const quint64 sign = quint64(1) << (8 * width - 1);
        return qint64(u ^ sign) - qint64(sign); // sign-extend
    }
    // A zero length yields an empty array, which callers read as a terminator.
    std::optional<QByteArray> shortString() {
        const auto len = byte();
        if (!len)
            return std::nullopt;
        return bytes(*len);
    }

private:
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

// Which fields are filled depends on `tag`.
struct Value {
    quint8 tag = tagNull;
    qint64 integer = 0;
    QByteArray bytes;      // identifier or single-byte text
    QString text;          // decoded text
    QList<QByteArray> set; // set members
};

// Reads a tag and its payload. Returns nullopt for an unknown tag or a short payload; the cursor
// may already have moved past part of the value.
std::optional<Value> readValue(Cursor& in) {
    Value v;
    const auto tag = in.byte();
    if (!tag)
        return std::nullopt;
    v.tag = *tag;
    switch (v.tag) {
    case tagInt8:
    case tagInt16:
    case tagInt32: {
        const int width = v.tag == tagInt8 ? 1 : v.tag == tagInt16 ? 2 : 4;
        const auto n = in.intLE(width);
        if (!n)
            return std::nullopt;
        v.integer = *n;
        return v;
    }
    case tagFalse:
    case tagTrue:
        return v;
    case tagIdent: {
        auto s = in.shortString();
        if (!s)
            return std::nullopt;
        v.bytes = *s;
        return v;
    }
    case tagString:
    case tagLString: {
        std::optional<qint64> len;
        // tagString carries a one-byte length and tagLString a signed four-byte one; bytes()
        // refuses a negative length.
        if (v.tag == tagString) {
            if (const auto b = in.byte())
                len = *b;
        } else {
            len = in.intLE(4);
        }
        if (!len)
            return std::nullopt;
        auto s = in.bytes(*len);
        if (!s)
            return std::nullopt;
        v.text = DecodeSingleByteText(*s);
        return v;
    }
    case tagUtf8String: {
        const auto len = in.intLE(4);
        if (!len)
            return std::nullopt;
        auto s = in.bytes(*len);
        if (!s)
            return std::nullopt;
        v.text = QString::fromUtf8(*s);
        return v;
    }
    case tagWString: {
        const auto units = in.intLE(4);
        // Checks the unit count against half the remaining bytes before doubling it, so the
        // product cannot overflow and the resize below stays within the input's size.
        if (!units || *units < 0 || *units > in.remaining() / 2)
            return std::nullopt;
        auto s = in.bytes(*units * 2);
        if (!s)
            return std::nullopt;
        v.text.resize(qsizetype(*units));
        for (qint64 i = 0; i < *units; ++i)
            v.text[i] = QChar(char16_t(quint8((*s)[2 * i]) | (quint8((*s)[2 * i + 1]) << 8)));
        return v;
    }
    // Members follow until an empty one; a set that reaches the end of the input without one
    // fails.
    case tagSet:
        for (;;) {
            auto member = in.shortString();
            if (!member)
                return std::nullopt;
            if (member->isEmpty())
                return v;
            v.set.append(*member);
        }
    default:
        return std::nullopt; // a kind no property of ours can hold
    }
}

bool isIntegerTag(quint8 tag) {
    return tag == tagInt8 || tag == tagInt16 || tag == tagInt32;
}
bool isTextTag(quint8 tag) {
    return tag == tagString || tag == tagLString || tag == tagWString || tag == tagUtf8String;
}

bool fitsInt32(qint64 v) {
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// Returns false, leaving the target untouched, when the value's tag does not suit the field's kind
// or the number does not fit.
bool assign(const Slot& slot, const Value& v) {
    switch (slot.kind) {
    case Kind::Integer:
        if (!isIntegerTag(v.tag) || !fitsInt32(v.integer))
            return false;
        *static_cast<qint32*>(slot.target) = qint32(v.integer);
        return true;
    case Kind::Colour:
        // An unknown colour identifier fails the assignment.
        if (v.tag == tagIdent)
            return IdentToColor(v.bytes, *static_cast<TColor*>(slot.target));
        if (!isIntegerTag(v.tag) || !fitsInt32(v.integer))
            return false;
        *static_cast<TColor*>(slot.target) = TColor(v.integer);
        return true;
    case Kind::Boolean:
        if (v.tag == tagTrue || v.tag == tagFalse) {
            *static_cast<bool*>(slot.target) = v.tag == tagTrue;
            return true;
        }
        // Also accepts the identifiers True and False, in any letter case.
        if (v.tag == tagIdent &&
            (equalsIgnoreCase(v.bytes, "True") || equalsIgnoreCase(v.bytes, "False"))) {
            *static_cast<bool*>(slot.target) = equalsIgnoreCase(v.bytes, "True");
            return true;
        }
        return false;
    case Kind::Text:
        if (!isTextTag(v.tag))
            return false;
        *static_cast<QString*>(slot.target) = v.text;
        return true;
    // One unknown member fails the whole set; an empty set gives no styles.
    case Kind::FontStyles: {
        if (v.tag != tagSet)
            return false;
        FontStyles styles = 0;
        for (const QByteArray& member : v.set) {
            const auto known = std::find_if(
                kFontStyleNames.begin(), kFontStyleNames.end(),
                [&](const auto& entry) { return equalsIgnoreCase(member, entry.first); });
            if (known == kFontStyleNames.end())
                return false;
            styles |= known->second;
        }
        *static_cast<FontStyles*>(slot.target) = styles;
        return true;
    }
    }
    return false;
}

} // namespace

// The first name whose value matches, or empty when the colour has no name.
QByteArray ColorToIdent(TColor value) {
    for (const auto& c : kNamedColors)
        if (c.value == value)
            return c.name;
    return {};
}

// Leaves `value` unchanged when the name is not found.
bool IdentToColor(const QByteArray& ident, TColor& value) {
    for (const auto& c : kNamedColors)
        if (equalsIgnoreCase(ident, c.name)) {
            value = c.value;
            return true;
        }
    return false;
}

// Strict UTF-8 is tried first, so ASCII and valid UTF-8 come back unchanged. On a decoding error
// the code tries the windows-950 codec, then Big5, and falls back to Latin-1 only when the build
// offers neither.
QString DecodeSingleByteText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder big5("windows-950");
    if (!big5.isValid())
        big5 = QStringDecoder("Big5");
    if (big5.isValid())
        return big5.decode(bytes);
    return QString::fromLatin1(bytes);
}

// Writes the header, the class name, the object name, then every field the object visits.
QByteArray WriteComponent(StreamableObject& object) {
    Writer w;
    w.out.append("TPF0");
    w.shortString(object.streamClassName());
    w.shortString(QByteArray()); // object name: always empty
    object.visitProperties(w);
    w.out.append(char(0)); // end of properties
    w.out.append(char(0)); // end of (empty) child list
    return w.out;
}

// Returns false on any mismatch; fields assigned before it keep their new values.
bool ReadComponent(const QByteArray& data, StreamableObject& target) {
    Cursor in(data);
    const auto signature = in.bytes(4);
    if (!signature || *signature != "TPF0")
        return false;

    // A flags prefix may stand before the class name; when bit 1 is set an integer follows.
    if (const auto first = in.peek(); first && *first >= 0xF0) {
        // The peek above succeeded, so this byte read cannot fail. The integer behind flag bit 1
        // is checked for its tag and then discarded.
        const quint8 flags = *in.byte();
        if (flags & 0x02) {
            const auto index = readValue(in);
            if (!index || !isIntegerTag(index->tag))
                return false;
        }
    }
    const auto className = in.shortString();
    // The class name must match the target's, ignoring case. The object name is read and ignored.
    if (!className || className->compare(target.streamClassName(), Qt::CaseInsensitive) != 0)
        return false;
    if (!in.shortString()) // object name
        return false;

    Indexer index;
    target.visitProperties(index);
    for (;;) {
        const auto name = in.shortString();
        if (!name)
            return false;
        if (name->isEmpty())
            break; // end of the property list
        // A name the target does not have fails the whole read instead of being skipped.
        const auto slot = index.byName.find(name->toLower());
        if (slot == index.byName.end())
            return false;
        const auto value = readValue(in);
        if (!value || !assign(slot->second, *value))
            return false;
    }
    // Only an empty child list is accepted; bytes after it are not examined.
    const auto children = in.byte();
    return children && *children == 0;
}

} // namespace kvc
