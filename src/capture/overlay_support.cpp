/*
 * Draws reversible cyan marks into a 32-bit picture by exclusive-or, so drawing the same mark
 * twice restores the pixels. It also builds the corner panel the overlays show. The outline,
 * crosshair and line all go through XorCyan, which clips to the picture. CornerPanel stacks a 5x
 * magnifier above a help panel, and FittingFont shrinks the fonts of its read-out bar and help
 * lines until their texts fit. The panel starts hidden, disabled and transparent to the mouse; its
 * setters feed the magnifier centre, the start cross and the read-out text.
 */
#include "overlay_support.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <QVBoxLayout>
#include <cstdlib>

namespace kvc {

void XorCyan(QImage& image, const QRect& rect) {
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty())
        return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // The picture must use 32 bits per pixel, since each row is read as quint32 values.
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            row[x] ^= 0x0000FFFFu; // green and blue: RGB(0, 255, 255)
    }
}

void XorOutline(QImage& image, const QRect& b) {
    // The four edges never overlap, since a pixel toggled twice would vanish. E.g. a 5x4 block
    // gets 5 + 5 + 2 + 2 = 14 pixels. A height of 1 gives only the top row, and a width of 1 only
    // the left column.
    XorCyan(image, QRect(b.left(), b.top(), b.width(), 1));
    if (b.height() > 1)
        XorCyan(image, QRect(b.left(), b.bottom(), b.width(), 1));
    if (b.height() > 2) {
        XorCyan(image, QRect(b.left(), b.top() + 1, 1, b.height() - 2));
        if (b.width() > 1)
            XorCyan(image, QRect(b.right(), b.top() + 1, 1, b.height() - 2));
    }
}

void XorCrosshair(QImage& image, const QPoint& p) {
    // The pixel at p lies in both the row and the column, so it is toggled twice and keeps its own
    // colour.
    XorCyan(image, QRect(0, p.y(), image.width(), 1));
    XorCyan(image, QRect(p.x(), 0, 1, image.height()));
}

QRect XorLine(QImage& image, const QPoint& from, const QPoint& to) {
    int x = from.x(), y = from.y();
    // Bresenham's line with a combined error term; dy is kept negative so one err serves both
    // axes.
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    // The loop stops on reaching `to` before marking it, so from == to marks nothing.
    while (x != to.x() || y != to.y()) {
        XorCyan(image, QRect(x, y, 1, 1));
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    // The box includes both end points, so a repaint of it also covers `to`.
    return QRect(from, to).normalized();
}

class CornerPanel::Magnifier : public QWidget {
public:
    Magnifier(QWidget* parent, const QImage& frozen) : QWidget(parent), frozen_(frozen) {
        setFixedSize(200, 200);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Far outside any picture, so the magnifier stays black until a centre is set.
    QPoint centre{-1000, -1000};
    std::optional<QPoint> startCross;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        // The 40 x 40 block around the centre, each pixel five times as large; what lies
        // outside the desktop stays black.
        const QRect block(centre.x() - 20, centre.y() - 20, 40, 40);
        // E.g. centre (5,5): the block is (-15,-15,40,40) and inside is (0,0,25,25), drawn at
        // (75,75) at 125x125, which leaves a black strip at the left and top.
        const QRect inside = block.intersected(frozen_.rect());
        if (inside.isEmpty())
            return;
        const QRect target((inside.left() - block.left()) * 5, (inside.top() - block.top()) * 5,
                           inside.width() * 5, inside.height() * 5);
        QImage pixels = frozen_.copy(inside);
        if (startCross) {
            // x - 4 .. x + 5 across and y - 4 .. y + 5 down, in the magnified copy only.
            const QPoint c = *startCross - inside.topLeft();
            XorCyan(pixels, QRect(c.x() - 4, c.y(), 10, 1));
            XorCyan(pixels, QRect(c.x(), c.y() - 4, 1, 10));
        }
        // Default fast scaling plus no smoothing keep each pixel a sharp 5x5 square, and the
        // target is exactly the scaled size.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, pixels.scaled(inside.size() * 5));
    }

private:
    // Held by reference, so the frozen picture must outlive the magnifier, and the XOR marks drawn
    // into it show here.
    const QImage& frozen_;
};

QFont FittingFont(QFont font, const std::function<bool(const QFontMetrics&)>& fits) {
    // A font given in points gets a pixel size first, so the loop can step by whole pixels.
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
    // The loop stops at 7 pixels even when the text still does not fit.
    while (font.pixelSize() > 7 && !fits(QFontMetrics(font)))
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

CornerPanel::CornerPanel(QWidget* parent, const QImage& frozen, const QStringList& help,
                         const QString& widestReadout)
    : QFrame(parent) {
    setFixedSize(204, 354);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Presses over the panel reach the overlay beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    magnifier_ = new Magnifier(this, frozen);
    layout->addWidget(magnifier_);
    auto* helpPanel = new QFrame(this);
    helpPanel->setFixedSize(200, 150);
    helpPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    helpPanel->setAutoFillBackground(true);
    QPalette pal = helpPanel->palette();
    pal.setColor(QPalette::Window, QColor(77, 136, 196));
    pal.setColor(QPalette::WindowText, Qt::white);
    helpPanel->setPalette(pal);
    auto* helpLayout = new QVBoxLayout(helpPanel);
    helpLayout->setContentsMargins(2, 2, 2, 2);
    helpLayout->setSpacing(1);
    readout_ = new QLabel(helpPanel);
    readout_->setFixedSize(196, 18);
    readout_->setAutoFillBackground(true);
    QPalette bar = readout_->palette();
    bar.setColor(QPalette::Window, QColor(200, 200, 200));
    bar.setColor(QPalette::WindowText, QColor(0, 0, 128));
    readout_->setPalette(bar);
    QFont bold = readout_->font();
    bold.setBold(true);
    // The bar is 196 pixels wide whatever the fonts are: its font is made to fit it.
    readout_->setFont(FittingFont(bold, [&](const QFontMetrics& m) {
        // Room is left for the label's margin on both sides plus 4 pixels of slack.
        return m.horizontalAdvance(widestReadout) + 2 * readout_->margin() + 4 <=
                   readout_->width() &&
               m.height() <= readout_->height();
    }));
    helpLayout->addWidget(readout_);
    // The help lines wrap within the panel's width and must all fit below the bar.
    const int helpWidth = helpPanel->width() - 4 - 2 * helpPanel->frameWidth();
    // One pixel is taken off per help line for the layout's 1-pixel spacing after the bar and
    // between lines.
    const int helpHeight = helpPanel->height() - 4 - 2 * helpPanel->frameWidth() -
                           readout_->height() - int(help.size());
    const QFont helpFont = FittingFont(helpPanel->font(), [&](const QFontMetrics& m) {
        int height = 0;
        for (const QString& line : help)
            height +=
                m.boundingRect(QRect(0, 0, helpWidth, 10000), Qt::TextWordWrap, line).height();
        return height <= helpHeight;
    });
    for (const QString& line : help) {
        auto* label = new QLabel(line, helpPanel);
        label->setWordWrap(true);
        label->setFont(helpFont);
        helpLayout->addWidget(label);
    }
    helpLayout->addStretch();
    layout->addWidget(helpPanel);
    // The overlay shows the panel when it needs it.
    hide();
    setEnabled(false);
}

void CornerPanel::setMagnifierCentre(const QPoint& physical) {
    magnifier_->centre = physical;
    // Hidden panels skip the repaint.
    if (isVisible())
        magnifier_->update();
}

void CornerPanel::setStartCross(const std::optional<QPoint>& physical) {
    // No repaint is asked for here; the cross appears at the next magnifier paint.
    magnifier_->startCross = physical;
}

void CornerPanel::setReadout(const QString& text) {
    readout_->setText(text);
}

} // namespace kvc
