// The drawing board on a 3840 x 2160 screen-like picture. (1) Moving one object among 500:
// the share of the view that the move repaints and the time of that repaint (medians of 50
// moves), for a view of 1600 x 900 at 100 %. (2) Drawing 100 objects (lines, rectangles,
// ellipses, text) into the picture, against ImageMagick's `convert -draw` with the same
// objects, minus the same command that only reads the picture (medians of 5), same run.
#include "editor/board/board_editor.h"
#include "editor/board/board_render.h"
#include "editor/board/forms/board_view.h"
#include "screen_picture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kvc::board;

namespace {

// Sorts a copy and returns the element at index size/2, the upper of the two middles for an even
// count: 50 moves give the 26th smallest value. An empty vector has no such element; the callers
// here always pass 5 or 50 values.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The brush is always pale yellow (240, 240, 120), the same colour as the "#f0f078" fill that
// DrawPrimitive gives a solid box.
BoardObject Shape(ObjectKind kind, QRect r, QColor pen, int width, bool fill) {
    BoardObject o;
    o.kind = kind;
    o.setRect(r);
    o.penColour = pen;
    o.penWidth = width;
    o.brushColour = QColor(240, 240, 120);
    o.brushSolid = fill;
    return o;
}

// Object i of the benchmark set: a line, a rectangle, an ellipse or a text, in turn.
BoardObject Nth(int i, QRandomGenerator& random, int w, int h) {
    // x is below w - 300 and the size is at most 259 x 159, so every rectangle stays inside the
    // picture: on 3840 x 2160 the right edge is at most 3539 + 259 = 3798.
    const int x = random.bounded(w - 300), y = random.bounded(h - 200);
    const QRect r(x, y, 60 + random.bounded(200), 40 + random.bounded(120));
    // i % 4 cycles line, box, ellipse, text; i % 8 == 1 fills every other box: i = 1, 9, 17 are
    // filled, while 5 and 13 are not.
    switch (i % 4) {
    case 0: {
        BoardObject line = Shape(ObjectKind::Line, r, Qt::red, 3, false);
        // The endpoints are the rectangle's corners, so each line runs diagonally from top left to
        // bottom right; DrawPrimitive reads these same four fields.
        line.left = r.left(), line.top = r.top(), line.right = r.right(), line.bottom = r.bottom();
        return line;
    }
    case 1:
        return Shape(ObjectKind::Box, r, Qt::blue, 3, i % 8 == 1);
    case 2:
        return Shape(ObjectKind::Ellipse, r, Qt::darkGreen, 3, false);
    default: {
        BoardObject text = Shape(ObjectKind::TextBox, r, Qt::black, 0, false);
        text.borderSolid = false;
        text.font = QFont(QStringLiteral("DejaVu Sans"), 14);
        text.text = QStringLiteral("Note %1").arg(i);
        return text;
    }
    }
}

// Builds one ImageMagick -draw primitive from the object's geometry. For the rectangle (100, 50,
// 60 x 40), the ellipse becomes centre 129,69 with radii 30,20, swept from 0 to 360 degrees; text
// moves 2 px right and 20 px down to its baseline.
QString DrawPrimitive(const BoardObject& o) {
    const QRect r = o.rect();
    switch (o.kind) {
    case ObjectKind::Line:
        return QStringLiteral("stroke red stroke-width 3 fill none line %1,%2 %3,%4")
            .arg(o.left)
            .arg(o.top)
            .arg(o.right)
            .arg(o.bottom);
    case ObjectKind::Box:
        return QStringLiteral("stroke blue stroke-width 3 fill %1 rectangle %2,%3 %4,%5")
            .arg(o.brushSolid ? "#f0f078" : "none")
            .arg(r.left())
            .arg(r.top())
            .arg(r.right())
            .arg(r.bottom());
    case ObjectKind::Ellipse:
        return QStringLiteral("stroke green stroke-width 3 fill none ellipse %1,%2 %3,%4 0,360")
            .arg(r.center().x())
            .arg(r.center().y())
            .arg(r.width() / 2)
            .arg(r.height() / 2);
    default:
        return QStringLiteral("stroke none fill black font-size 19 text %1,%2 '%3'")
            .arg(r.left() + 2)
            .arg(r.top() + 20)
            .arg(o.text);
    }
}

// Each of the 5 timings includes starting the process and waiting for it without a time limit.
double ConvertMs(const QStringList& args) {
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        QProcess p;
        p.start(QStringLiteral("/usr/bin/convert"), args);
        p.waitForFinished(-1);
        t.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return Median(t);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QImage picture = ScreenPicture(3840, 2160);
    // A fixed seed makes both object sets the same in every run; part (2) keeps drawing from this
    // generator, so its 100 objects differ from the first 100 of the 500.
    QRandomGenerator random(7);

    // (1) One move among 500 objects.
    BoardEditor editor;
    for (int i = 0; i < 500; ++i)
        editor.objects.push_back(Nth(i, random, 3840, 2160));
    BoardView view(editor);
    // The scroll bars' sizes are added so that the viewport itself can be 1600 x 900 while both
    // bars show; the real viewport is read back afterwards.
    view.resize(1600 + view.verticalScrollBar()->sizeHint().width(),
                900 + view.horizontalScrollBar()->sizeHint().height());
    view.setPicture(picture);
    view.show();
    // Lets the view show and lay out before its viewport rectangle is read.
    QApplication::processEvents();
    const QRect shown = view.viewport()->rect();
    // An object in view to move.
    BoardObject mover = Shape(ObjectKind::Box, QRect(700, 400, 120, 80), Qt::red, 3, true);
    editor.objects.push_back(mover);
    // Selects the box just appended, which the loop tracks through objects.back().
    editor.selected = int(editor.objects.size()) - 1;
    std::vector<double> shares, times;
    QImage surface;
    for (int step = 0; step < 50; ++step) {
        const QRegion before =
            view.toView(PaintedRect(editor.objects.back())).adjusted(-5, -5, 5, 5);
        // x alternates between +7 and -7 while y always grows by 3, so after 50 steps the box sits
        // back at its x and 150 px lower.
        editor.nudge(step % 2 ? -7 : 7, 3);
        // A region's rectangles do not overlap, so their summed area is the union's area. If each
        // grown rectangle were 130 x 90, the union would be 2 * 11700 - 123 * 87 = 12699, or 0.88
        // % of 1600 x 900.
        const QRegion region =
            (before + view.toView(PaintedRect(editor.objects.back())).adjusted(-5, -5, 5, 5))
                .intersected(shown);
        double area = 0;
        for (const QRect& r : region)
            area += double(r.width()) * r.height();
        shares.push_back(area / (double(shown.width()) * shown.height()));
        QElapsedTimer clock;
        clock.start();
        for (const QRect& r : region) {
            // A new surface sized to each rectangle is allocated inside the timed section.
            surface = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
            view.render(surface, r);
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("move one of 500 objects: repaints %.2f %% of the view, %.2f ms\n",
                Median(shares) * 100, Median(times));

    // (2) Drawing 100 objects into the picture.
    std::vector<BoardObject> hundred;
    QStringList draw;
    for (int i = 0; i < 100; ++i) {
        hundred.push_back(Nth(i, random, 3840, 2160));
        draw << DrawPrimitive(hundred.back());
    }
    std::vector<double> ours;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QImage out = FlattenObjects(picture, hundred, true);
        ours.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png");
    picture.save(in);
    // Times converting the PNG to null: without drawing, which is only startup and decoding; this
    // is subtracted from the drawing command below.
    const double readOnly = ConvertMs({in, "null:"});
    const double theirs = ConvertMs({in, "-draw", draw.join(' '), "null:"}) - readOnly;
    std::printf("draw 100 objects into 3840x2160: ours %.1f ms (smooth, drawn at twice the size), "
                "ImageMagick %.1f ms: %.3f\n",
                Median(ours), theirs, Median(ours) / theirs);
    return 0;
}
