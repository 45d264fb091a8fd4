#pragma once
// What each kind of board object does on its own, one file per kind, each giving one row of
// operations: how it is drawn, how near a point it lies, where its grips are and how a grip or
// the keys resize it, how it follows the pointer while it is drawn, and what a click without a
// drag makes of it. The board, its renderer and its editor ask the row of an object's kind.

#include "editor/board/board_object.h"

#include <QPainter>
#include <QPointF>
#include <QPolygonF>

#include <vector>

namespace kvc::board {

struct ObjectKindOps {
    // The object's own pixels (no shadow, no opacity) in surface coordinates, one picture
    // pixel being `scale` surface pixels.
    void (*draw)(QPainter& p, const BoardObject& o, double scale);
    // How far `at` (picture pixels) lies from the object.
    double (*distance)(const BoardObject& o, const QPointF& at);
    // Grip centres in picture pixels.
    std::vector<QPointF> (*grips)(const BoardObject& o);
    // `o` as the drag began, grip `grip` taken to the pixel `to`.
    void (*resize)(BoardObject& o, int grip, const QPoint& to);
    // The keys' resize: `dw` wider, `dh` taller.
    void (*grow)(BoardObject& o, int dw, int dh);
    // While it is drawn, the pointer at the pixel `to`.
    void (*extend)(BoardObject& o, const QPoint& to);
    // When the drawing ends; `clicked`: the pointer did not move. False when no object is made.
    bool (*finish)(BoardObject& o, bool clicked);
    // The pixels it covers, pen and arrow head included (no shadow).
    QRect (*painted)(const BoardObject& o);
};

const ObjectKindOps& OpsOf(ObjectKind kind);

// The rows, one file each.
extern const ObjectKindOps kLineOps;
extern const ObjectKindOps kBoxOps;
extern const ObjectKindOps kEllipseOps;
extern const ObjectKindOps kPolylineOps;
extern const ObjectKindOps kTextBoxOps;
extern const ObjectKindOps kBitmapOps;

// The arrow head at the end of a line of pen width `width` at zoom `zoom` (1 = 100 %): the
// four points of the head and the notch, where the shaft stops.
struct ArrowHead {
    QPolygonF head;
    QPointF notch;
};
ArrowHead MakeArrowHead(const QPointF& start, const QPointF& end, int width, double zoom);

// What the kinds drawn in a rectangle share.
namespace rect_kind {
QPointF PixelCentre(int x, int y, double scale);
// The pen of the object's outline at `scale`; no pen when it has none.
QPen PenOf(const BoardObject& o, double scale, Qt::PenCapStyle cap, Qt::PenJoinStyle join);
// The rectangle of the object in surface pixels, shrunk by half the pen so the outline lies
// inside the object's pixels.
QRectF InnerRect(const BoardObject& o, double scale, double pen);
// Sets the outline's pen and the fill on `p`; gives the rectangle the shape is drawn in.
QRectF SetOutlineAndFill(QPainter& p, const BoardObject& o, double scale);
double Distance(const BoardObject& o, const QPointF& at);
std::vector<QPointF> Grips(const BoardObject& o);
void Resize(BoardObject& o, int grip, const QPoint& to);
void Grow(BoardObject& o, int dw, int dh);
void Extend(BoardObject& o, const QPoint& to);
// A drag makes it, its rectangle normalised; a click makes nothing.
bool FinishByDrag(BoardObject& o, bool clicked);
// The rectangle with a margin of the pen's width (at least 2).
QRect Painted(const BoardObject& o);
// How far `p` lies from the segment between `a` and `b`.
double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b);
// The row of a kind drawn in its rectangle: its own drawing, what a click makes of it, and the
// rectangle's grips, distance and resizing.
constexpr ObjectKindOps Row(void (*draw)(QPainter&, const BoardObject&, double),
                            bool (*finish)(BoardObject&, bool) = FinishByDrag) {
    return {draw, Distance, Grips, Resize, Grow, Extend, finish, Painted};
}
} // namespace rect_kind

} // namespace kvc::board
