#pragma once
// The binary component stream: "TPF0", a class name, an empty object name and tagged
// property records. Both settings files use it; an object takes part by describing its
// properties, in file order, to a PropertyVisitor.

#include "base/colour.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace kvc {

// Font style set members, in the order they are written.
enum FontStyle : quint8 {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};
using FontStyles = quint8;

class PropertyVisitor {
public:
    virtual ~PropertyVisitor() = default;
    virtual void integer(const char* name, qint32& value) = 0;
    virtual void boolean(const char* name, bool& value) = 0;
    virtual void colour(const char* name, TColor& value) = 0;
    virtual void text(const char* name, QString& value) = 0;
    virtual void fontStyles(const char* name, FontStyles& value) = 0;
};

class StreamableObject {
public:
    virtual ~StreamableObject() = default;
    virtual QByteArray streamClassName() const = 0;
    // Hands every persisted property to the visitor in declaration order.
    virtual void visitProperties(PropertyVisitor& visitor) = 0;

    bool operator==(const StreamableObject&) const = default;
};

// Serialises the object exactly as the file format fixes it.
QByteArray WriteComponent(StreamableObject& object);

// Applies the records of `data` to `target`, which holds its defaults. Returns false on any
// fault (signature, class, unknown property, wrong value kind, truncation); `target` may then
// be partly changed and must be discarded by the caller.
bool ReadComponent(const QByteArray& data, StreamableObject& target);

// Named colour of a value (empty when it has none), and the reverse (case-insensitive).
QByteArray ColorToIdent(TColor value);
bool IdentToColor(const QByteArray& ident, TColor& value);

// Text of a single-byte text record: UTF-8 when valid, otherwise the Big5 code page.
QString DecodeSingleByteText(const QByteArray& bytes);

} // namespace kvc
