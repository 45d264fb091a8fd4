#pragma once
// One capture as its command hands it on: the picture, its shape and the colour outside it, the
// caption the user gave, and what the user is to be told about it. Every capture command
// returns one; post-processing runs once on it; delivery takes its picture.

#include "base/capture_shape.h"
#include "base/colour.h"

#include <QImage>
#include <QRegion>
#include <QString>

#include <optional>

namespace kvc {

struct Capture {
    // Taken: there is a picture (perhaps incomplete: see `problem`). Cancelled: the user left
    // without one. ScreenUnreadable: the screen could not be read. Refused: the command could
    // not capture anything, for the reason in `problem`.
    enum class Status { Taken, Cancelled, ScreenUnreadable, Refused };

    Status status = Status::Taken;
    QImage picture;
    // The outline in the picture's coordinates when the capture has a shape of its own (a
    // window's, a freehand trace); none for a plain rectangle.
    std::optional<QRegion> shape;
    // Fills the picture outside its shape; the edge effects treat it as transparent.
    QRgb keyColour = ColorToRgb(TransparencyKeyColor);
    // The text the user confirmed in the caption box (perhaps empty); none when no caption was
    // asked for or the box was cancelled.
    std::optional<QString> caption;
    bool tornEdge = true; // a freehand trace keeps its own outline: no torn edge
    QString notice;       // shown in the editor's status bar with the picture
    QString problem;      // why the capture is incomplete or missing

    static Capture Of(QImage picture) {
        Capture c;
        c.picture = std::move(picture);
        return c;
    }
    static Capture Shaped(QImage picture, QRegion shape, QRgb keyColour) {
        Capture c = Of(std::move(picture));
        c.shape = std::move(shape);
        c.keyColour = keyColour;
        return c;
    }
    static Capture Ended(Status status, QString problem = {}) {
        Capture c;
        c.status = status;
        c.problem = std::move(problem);
        return c;
    }

    bool taken() const { return status == Status::Taken && !picture.isNull(); }

    // The shape as the editor keeps it for its edge, caption and transparency commands.
    CaptureShapeState shapeState() const {
        CaptureShapeState s;
        s.CaptureKeyColor = RgbToColor(keyColour);
        if (shape) {
            s.HasCaptureRegion = true;
            s.CaptureRegion = *shape;
            s.CaptureRegionBounds = picture.rect();
        }
        return s;
    }
};

} // namespace kvc
