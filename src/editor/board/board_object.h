#pragma once
// One annotation on the drawing board, as the board edits it and the renderer draws it.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPolygon>
#include <QRect>
#include <QString>

#include <vector>

namespace kvc::board {

enum class ObjectKind { Line, Box, Ellipse, Bitmap, Polyline, TextBox };
enum class TextAlignment { Left, Right, Centre, Justified };

struct SoftShadow {
    bool enabled = false;
    double radius = 4.0;
    int offsetX = 5, offsetY = 5;
    int intensity = 80; // percent
    bool operator==(const SoftShadow&) const = default;
};

// Characters of a text box that have a style of their own: `length` characters from `start`
// (line breaks count as one) in `font` and `colour`. Characters outside every run have the
// box's font and colour.
struct TextRun {
    int start = 0, length = 0;
    QFont font;
    QColor colour;
    bool operator==(const TextRun&) const = default;
};

inline const QString kRoundName = QStringLiteral("Round");

struct BoardObject {
    ObjectKind kind = ObjectKind::Box;
    // Bounding rectangle in picture pixels; a line runs from (left, top) to (right, bottom),
    // so these are not normalised.
    int left = 0, top = 0, right = 0, bottom = 0;
    QColor penColour = Qt::red;
    bool penSolid = true;
    int penWidth = 1;
    QColor brushColour = Qt::white;
    bool brushSolid = false;
    bool highlight = false;
    int transparency = 255; // 255 = opaque
    bool arrow = false;     // at the line's end point
    QString name;           // "Round": rounded corners; for a bitmap, its file
    QColor borderColour = Qt::red;
    bool borderSolid = true;
    QFont font;
    QColor fontColour = Qt::black;
    TextAlignment alignment = TextAlignment::Left;
    int lineSpacing = 0;
    QString text;
    std::vector<TextRun> runs; // in order, not overlapping
    QImage bitmap;
    QPolygon points; // pen stroke, picture pixels
    SoftShadow shadow;

    QRect rect() const { return QRect(QPoint(left, top), QPoint(right, bottom)).normalized(); }
    void setRect(const QRect& r) {
        left = r.left();
        top = r.top();
        right = r.right();
        bottom = r.bottom();
    }
    bool rounded() const { return name == kRoundName; }
    bool operator==(const BoardObject&) const = default;
};

} // namespace kvc::board
