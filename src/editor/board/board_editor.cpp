#include "board_editor.h"

#include <QLineF>

#include <cmath>
#include <limits>

namespace kvc::board {
namespace {

constexpr double kHitTolerance = 10; // screen pixels
constexpr double kGripReach = 5;     // screen pixels around a grip's centre

QPoint Pixel(const QPointF& p) {
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

double DistanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0;
    return QLineF(p, a + d * t).length();
}

double DistanceTo(const BoardObject& o, const QPointF& p) {
    const auto centre = [](int x, int y) { return QPointF(x + 0.5, y + 0.5); };
    switch (o.kind) {
    case ObjectKind::Line:
        return DistanceToSegment(p, centre(o.left, o.top), centre(o.right, o.bottom));
    case ObjectKind::Polyline: {
        double best = std::numeric_limits<double>::max();
        for (int i = 0; i < o.points.size(); ++i)
            best = std::min(
                best,
                DistanceToSegment(p, centre(o.points[i].x(), o.points[i].y()),
                                  centre(o.points[std::min(i + 1, int(o.points.size()) - 1)].x(),
                                         o.points[std::min(i + 1, int(o.points.size()) - 1)].y())));
        return best;
    }
    default: {
        const QRectF r(o.rect().left(), o.rect().top(), o.rect().width(), o.rect().height());
        const double dx = std::max({r.left() - p.x(), 0.0, p.x() - r.right()});
        const double dy = std::max({r.top() - p.y(), 0.0, p.y() - r.bottom()});
        return std::hypot(dx, dy);
    }
    }
}

} // namespace

void BoardEditor::chooseTool(Tool t, const TTextBoardSettings& controls,
                             const ShadowRecords& records) {
    tool = t;
    selected = -1;
    templ = TemplateFor(t, controls, records);
}

std::vector<QPointF> BoardEditor::Grips(const BoardObject& o) {
    if (o.kind == ObjectKind::Line)
        return {QPointF(o.left + 0.5, o.top + 0.5), QPointF(o.right + 0.5, o.bottom + 0.5)};
    const QRect r = o.rect();
    const double l = r.left(), t = r.top(), rr = r.right() + 1, b = r.bottom() + 1;
    const double mx = (l + rr) / 2, my = (t + b) / 2;
    return {{l, t}, {mx, t}, {rr, t}, {rr, my}, {rr, b}, {mx, b}, {l, b}, {l, my}};
}

int BoardEditor::hitTest(const QPointF& at, double zoom) const {
    const double tolerance = kHitTolerance / std::max(zoom, 0.01);
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < int(objects.size()); ++i) {
        const double d = DistanceTo(objects[size_t(i)], at);
        if (d <= tolerance && d <= bestDistance) { // later objects lie on top
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool BoardEditor::press(const QPointF& at, double zoom) {
    origin_ = at;
    if (tool != Tool::Select) {
        BoardObject o = templ;
        const QPoint p = Pixel(at);
        o.left = o.right = p.x();
        o.top = o.bottom = p.y();
        if (o.kind == ObjectKind::Polyline)
            o.points = QPolygon({p});
        preview_ = o;
        drag_ = Drag::Create;
        return true;
    }
    if (const BoardObject* s = selection()) {
        const std::vector<QPointF> grips = Grips(*s);
        for (int g = 0; g < int(grips.size()); ++g)
            if (QLineF(grips[size_t(g)], at).length() <= kGripReach / std::max(zoom, 0.01)) {
                drag_ = Drag::Resize;
                grip_ = g;
                before_ = *s;
                return true;
            }
    }
    selected = hitTest(at, zoom);
    if (selected < 0)
        return false;
    drag_ = Drag::Move;
    before_ = objects[size_t(selected)];
    return true;
}

void BoardEditor::move(const QPointF& at) {
    const QPoint p = Pixel(at);
    switch (drag_) {
    case Drag::None:
        return;
    case Drag::Create:
        if (preview_->kind == ObjectKind::Polyline) {
            if (preview_->points.isEmpty() || preview_->points.last() != p)
                preview_->points << p;
            const QRect bounds = preview_->points.boundingRect();
            preview_->setRect(bounds);
        } else {
            preview_->right = p.x();
            preview_->bottom = p.y();
        }
        return;
    case Drag::Move: {
        const QPoint by = p - Pixel(origin_);
        BoardObject& o = objects[size_t(selected)];
        o = before_;
        o.left += by.x(), o.right += by.x(), o.top += by.y(), o.bottom += by.y();
        o.points.translate(by);
        return;
    }
    case Drag::Resize: {
        BoardObject& o = objects[size_t(selected)];
        o = before_;
        if (o.kind == ObjectKind::Line) {
            (grip_ == 0 ? o.left : o.right) = p.x();
            (grip_ == 0 ? o.top : o.bottom) = p.y();
            return;
        }
        QRect r = o.rect();
        // Grips clockwise from the top left: 0 TL, 1 T, 2 TR, 3 R, 4 BR, 5 B, 6 BL, 7 L.
        if (grip_ == 0 || grip_ == 6 || grip_ == 7)
            r.setLeft(p.x());
        if (grip_ == 2 || grip_ == 3 || grip_ == 4)
            r.setRight(p.x() - 1);
        if (grip_ == 0 || grip_ == 1 || grip_ == 2)
            r.setTop(p.y());
        if (grip_ == 4 || grip_ == 5 || grip_ == 6)
            r.setBottom(p.y() - 1);
        const QRect old = o.rect();
        r = r.normalized();
        if (o.kind == ObjectKind::Polyline && old.width() > 0 && old.height() > 0) {
            for (QPoint& pt : o.points)
                pt = QPoint(r.left() + (pt.x() - old.left()) * r.width() / old.width(),
                            r.top() + (pt.y() - old.top()) * r.height() / old.height());
        }
        o.setRect(r);
        return;
    }
    }
}

bool BoardEditor::release(const QPointF& at) {
    move(at);
    const Drag was = drag_;
    drag_ = Drag::None;
    grip_ = -1;
    if (was != Drag::Create)
        return false;
    finishCreate(at);
    return selected >= 0;
}

void BoardEditor::finishCreate(const QPointF& at) {
    BoardObject o = *preview_;
    preview_.reset();
    const bool clicked = Pixel(at) == Pixel(origin_);
    if (clicked) {
        // A click places a text box or a picture at its own size; other shapes need a drag.
        if (o.kind == ObjectKind::TextBox) {
            o.right = o.left + 199;
            o.bottom = o.top + 79;
        } else if (o.kind == ObjectKind::Bitmap) {
            // A side of fewer than 3 pixels is placed 50 pixels long, so it can be grabbed.
            const auto side = [](int n) { return n < 3 ? 50 : n; };
            o.right = o.left + side(o.bitmap.width()) - 1;
            o.bottom = o.top + side(o.bitmap.height()) - 1;
        } else if (o.kind != ObjectKind::Polyline) {
            return;
        }
    }
    if (o.kind != ObjectKind::Line && o.kind != ObjectKind::Polyline)
        o.setRect(o.rect());
    objects.push_back(o);
    selected = int(objects.size()) - 1;
    if (tool != Tool::Pen)
        tool = Tool::Select; // the pen stays for the next stroke
}

void BoardEditor::deleteSelected() {
    if (selection())
        objects.erase(objects.begin() + selected);
    selected = -1;
}

void BoardEditor::bringToFront() {
    if (!selection() || isTop())
        return;
    BoardObject o = objects[size_t(selected)];
    objects.erase(objects.begin() + selected);
    objects.push_back(o);
    selected = int(objects.size()) - 1;
}

void BoardEditor::sendToBack() {
    if (!selection() || isBottom())
        return;
    BoardObject o = objects[size_t(selected)];
    objects.erase(objects.begin() + selected);
    objects.insert(objects.begin(), o);
    selected = 0;
}

void BoardEditor::nudge(int dx, int dy) {
    if (BoardObject* o = selection()) {
        o->left += dx, o->right += dx, o->top += dy, o->bottom += dy;
        o->points.translate(dx, dy);
    }
}

void BoardEditor::grow(int dw, int dh) {
    if (BoardObject* o = selection()) {
        if (o->kind == ObjectKind::Line) {
            o->right += dw, o->bottom += dh;
            return;
        }
        QRect r = o->rect();
        r.setRight(std::max(r.left(), r.right() + dw));
        r.setBottom(std::max(r.top(), r.bottom() + dh));
        o->setRect(r);
    }
}

} // namespace kvc::board
