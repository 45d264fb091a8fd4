#pragma once
// What the capture overlays share: exclusive-or marks drawn into the frozen picture, the corner
// panel with its magnifier and help text, and the caption question the pipeline hands down.

#include "capture.h"

#include "base/colour.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QRegion>
#include <QStringList>

#include <QFont>
#include <QFontMetrics>

#include <functional>
#include <optional>

namespace kvc {

// XORs RGB(0, 255, 255) into the pixels of `rect` (clipped to the picture). Doing it twice
// restores them.
void XorCyan(QImage& image, const QRect& rect);
// The one-pixel outline of the inclusive block between two corners, each pixel exactly once.
void XorOutline(QImage& image, const QRect& block);
// The crosshair through `p`: a full row and a full column.
void XorCrosshair(QImage& image, const QPoint& p);
// The line from `from` towards `to`, without the pixel at `to`, so joined lines never XOR a
// shared vertex twice. Returns the bounding box it touched.
QRect XorLine(QImage& image, const QPoint& from, const QPoint& to);

// The caption question, asked over the overlay once the user has chosen what to capture (the
// dialog is the pipeline's). An overlay returns the answer with its capture.
struct OverlayHooks {
    bool useCaption = false;
    // Modal caption dialog, shown above `overlay`, which has given up pointer and keyboard: the
    // text confirmed, none when cancelled.
    std::function<std::optional<QString>(QWidget* overlay)> askCaption;
};

// The largest font, `font` or smaller, with which `fits` holds; never below 7 pixels.
QFont FittingFont(QFont font, const std::function<bool(const QFontMetrics&)>& fits);

// A corner panel: a 5x magnifier of the frozen picture above a help panel with a read-out bar.
class CornerPanel : public QFrame {
public:
    // `widestReadout`: the longest read-out the panel will show; the bar's font is sized so that
    // it fits, and the help texts' so that they fit their panel, with the fonts installed.
    CornerPanel(QWidget* parent, const QImage& frozen, const QStringList& help,
                const QString& widestReadout);
    void setMagnifierCentre(const QPoint& physical);
    // A small start cross shown in the magnifier only (never on the overlay's surface).
    void setStartCross(const std::optional<QPoint>& physical);
    void setReadout(const QString& text);

private:
    class Magnifier;
    Magnifier* magnifier_;
    QLabel* readout_;
};

} // namespace kvc
