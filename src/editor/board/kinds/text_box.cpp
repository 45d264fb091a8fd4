// A text box: its background and border, rounded when asked, and the text inside. A click
// places it at its usual size.
#include "object_kind.h"

#include "editor/board/text_document.h"

#include <QTextDocument>

#include <algorithm>

namespace kvc::board {
namespace {

// The document is laid out at the inner width and drawn translated to the inner corner, clipped to
// its height. save and restore keep the translation from reaching later drawing.
void DrawText(QPainter& p, const BoardObject& o, const QRectF& box, double scale) {
    QTextDocument doc;
    doc.setDocumentMargin(2 * scale);
    FillTextDocument(doc, o, scale);
    doc.setTextWidth(box.width());
    p.save();
    p.translate(box.topLeft());
    doc.drawContents(&p, QRectF(0, 0, box.width(), box.height()));
    p.restore();
}

// The border uses the border colour rather than the pen colour, and it is at least one surface
// pixel wide. The text area is shrunk by another half border, so text starts inside the stroke.
void Draw(QPainter& p, const BoardObject& o, double scale) {
    const bool border = o.borderSolid && o.penWidth > 0;
    const double width = border ? std::max(1.0, o.penWidth * scale) : 0;
    const QRectF r = rect_kind::InnerRect(o, scale, width);
    p.setPen(border ? QPen(o.borderColour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                    : QPen(Qt::NoPen));
    p.setBrush(o.brushSolid ? QBrush(o.brushColour) : QBrush());
    if (o.rounded())
        p.drawRoundedRect(r, 10, 10);
    else
        p.drawRect(r);
    DrawText(p, o, r.adjusted(width / 2, width / 2, -width / 2, -width / 2), scale);
}

// A click makes a box 200 by 80 pixels from its start; right and bottom are inclusive, hence the
// added 199 and 79. A drag keeps its rectangle. Either way the box is made.
bool Finish(BoardObject& o, bool clicked) {
    if (clicked) {
        o.right = o.left + 199;
        o.bottom = o.top + 79;
    }
    o.setRect(o.rect());
    return true;
}

} // namespace

const ObjectKindOps kTextBoxOps = rect_kind::Row(Draw, Finish);

} // namespace kvc::board
