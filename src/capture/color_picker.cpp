/*
 * Runs the screen colour picker and its result dialog. TColorPicker reads the frozen pixel under
 * the pointer on each move, places the corner panel with NextPickerPanelPlace, and has the panel
 * show that colour, its texts and a magnified view of the same frozen image. A pick hides the
 * panel and, in result mode, hides the overlay and runs TColorPickerShow modally before finishing.
 * In the dialog the HSV box and the red, green and blue fields edit one current colour; each edit
 * is applied 50 ms later through one pending source, and while a source is set, field changes made
 * by the code are not queued as edits.
 */
#include "color_picker.h"

#include "base/custom_cursors.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace kvc {

namespace {

// Creates a child label at a fixed geometry, with its text colour set through the palette; the
// parent owns it.
QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& at, const QColor& colour,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    label->setAlignment(align);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// Auto-fill is switched on because without it the palette's window colour is not painted behind
// the widget.
void Fill(QWidget* swatch, QRgb colour) {
    swatch->setAutoFillBackground(true);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(colour));
    swatch->setPalette(p);
}

// The 7x magnifier of the corner panel: the 40 x 30 pixels around the pointer, with a gapped
// crosshair and a box round the centre pixel drawn in exclusive or.
class PickerMagnifier : public QWidget {
public:
    // Holds a reference to the frozen image, so that image must outlive the magnifier; the panel
    // passes the overlay's own frozen_.
    PickerMagnifier(QWidget* parent, const QImage& frozen) : QWidget(parent), frozen_(frozen) {
        setFixedSize(280, 210);
        // Declared opaque because paintEvent covers all 280 x 210 pixels.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // The frozen-image pixel the view centres on; the panel sets it before each repaint.
    QPoint centre;

protected:
    void paintEvent(QPaintEvent*) override {
        QImage view(280, 210, QImage::Format_RGB32);
        {
            // The 40 x 30 block is scaled 7x to 280 x 210, so the centre pixel (block column 20,
            // row 15) covers 140..146 across and 105..111 down. The box at 140,105 frames that
            // pixel and the crosshair meets at 143,108. Near an image edge, copy sets the pixels
            // beyond the image to 0.
            const QImage block = frozen_.copy(centre.x() - 20, centre.y() - 15, 40, 30);
            QPainter p(&view);
            p.drawImage(view.rect(), block);
            // Exclusive or flips the green and blue bits under the crosshair, so the crosshair
            // shows against any colour.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.setPen(QPen(QColor(0, 255, 255), 1));
            p.drawLine(123, 108, 139, 108);
            p.drawLine(147, 108, 162, 108);
            p.drawLine(143, 88, 143, 104);
            p.drawLine(143, 112, 143, 127);
            p.setBrush(Qt::NoBrush);
            p.drawRect(140, 105, 6, 6);
        }
        QPainter(this).drawImage(0, 0, view);
    }

private:
    // A reference rather than a copy, so the view always follows the overlay's frozen image.
    const QImage& frozen_;
};

} // namespace

// The corner panel: the magnifier above the live colour, its fields and the pointer position.
class PickerPanel : public QFrame {
public:
    // Fixed pixel layout: the magnifier across the top, and below it a blue strip with the hint,
    // the position, the swatch and five value labels.
    PickerPanel(QWidget* parent, const QImage& frozen) : QFrame(parent) {
        setFixedSize(284, 314);
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setAutoFillBackground(true);
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        magnifier = new PickerMagnifier(this, frozen);
        magnifier->move(2, 2);
        auto* info = new QFrame(this);
        info->setGeometry(2, 212, 280, 100);
        info->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Fill(info, qRgb(77, 136, 196));
        MakeLabel(info,
                  QCoreApplication::translate("kvc::TColorPicker", "點擊滑鼠左鍵或 Esc 鍵關閉"),
                  QRect(6, 4, 180, 16), Qt::white);
        XYValue = MakeLabel(info, QStringLiteral("X,Y=(0,0)"), QRect(150, 4, 124, 16), Qt::yellow,
                            Qt::AlignRight | Qt::AlignVCenter);
        ColorPanel = new QFrame(info);
        ColorPanel->setGeometry(8, 26, 57, 52);
        // These names are only marked for translation here; they are translated where they are
        // used, under the picker's context.
        const char* names[] = {QT_TRANSLATE_NOOP("kvc::TColorPicker", "紅:"),
                               QT_TRANSLATE_NOOP("kvc::TColorPicker", "綠:"),
                               QT_TRANSLATE_NOOP("kvc::TColorPicker", "藍:")};
        for (int i = 0; i < 3; ++i) {
            MakeLabel(info, QCoreApplication::translate("kvc::TColorPicker", names[i]),
                      QRect(74, 24 + 24 * i, 24, 20), Qt::white);
            fields[i] = MakeLabel(info, QString(), QRect(98, 24 + 24 * i, 40, 20), Qt::white);
        }
        MakeLabel(info, QStringLiteral("Dec:"), QRect(146, 36, 34, 20), Qt::white);
        MakeLabel(info, QStringLiteral("Hex:"), QRect(146, 60, 34, 20), Qt::white);
        fields[3] = MakeLabel(info, QString(), QRect(180, 36, 92, 20), Qt::white);
        fields[4] = MakeLabel(info, QString(), QRect(180, 60, 92, 20), Qt::white);
    }
    // `at` is in frozen-image coordinates. Every readout is refreshed for the colour there, and
    // the magnifier is recentred on it.
    void showColour(QRgb colour, const QPoint& at) {
        XYValue->setText(QStringLiteral("X,Y=(%1,%2)").arg(at.x()).arg(at.y()));
        Fill(ColorPanel, colour);
        const ColorTexts t = FillColorTexts(colour);
        const QString texts[] = {t.red, t.green, t.blue, t.dec, t.hex};
        for (int i = 0; i < 5; ++i)
            fields[i]->setText(texts[i]);
        magnifier->centre = at;
        magnifier->update();
    }

    PickerMagnifier* magnifier;
    QLabel* XYValue;
    QFrame* ColorPanel;
    // Red, green, blue, decimal and hexadecimal, in the order showColour fills them.
    QLabel* fields[5] = {};
};

TColorPicker::TColorPicker(platform::Platform& platform, QImage frozen, const QRect& panelMonitor,
                           bool showResult, std::function<void()> playSound)
    : CaptureOverlay(platform, std::move(frozen),
                     QCoreApplication::translate("kvc::TColorPicker", "螢幕取色器"),
                     MakeCustomCursor(CustomCursor::Swallow)),
      ShowResult(showResult), playSound_(std::move(playSound)) {
    // The monitor arrives in screen coordinates; shifted by the desktop's top-left it matches the
    // pointer's overlay coordinates. With the desktop starting at (-1920, 0), a monitor at (0, 0)
    // becomes (1920, 0).
    panelMonitor_ = panelMonitor.translated(-desktop_.topLeft());
    panel_ = new PickerPanel(this, frozen_);
    panel_->hide();
    // Starts hidden at the top-left, so the first move shows the panel there, or at the
    // bottom-right if the pointer is already near that corner.
    place_ = {false, panelMonitor_.topLeft()};
}

std::optional<QRgb> TColorPicker::Run() {
    RunUntilDone([this] { onMove(pointer()); });
    // Picked is set only in pick, so leaving by Escape or by another button gives no value.
    if (!Picked)
        return std::nullopt;
    return colour_;
}

void TColorPicker::showAt(const QPoint& p) {
    // The panel lives in logical coordinates; its rule works in physical ones.
    const double dpr = devicePixelRatioF();
    // At a ratio of 1.5 the 284 x 314 panel measures 426 x 471 physical pixels; fractions are
    // truncated.
    const QSize physical(int(panel_->width() * dpr), int(panel_->height() * dpr));
    const PickerPanelPlace next = NextPickerPanelPlace(place_, physical, panelMonitor_, p);
    // The panel is moved only when its place changes, or when it is hidden and must be shown
    // again.
    if (next.topLeft != place_.topLeft || !panel_->isVisible()) {
        panel_->move(toLogical(next.topLeft));
        panel_->show();
    }
    place_ = next;
    // Pixels outside the frozen picture read as white.
    colour_ = frozen_.rect().contains(p) ? frozen_.pixel(p) : qRgb(255, 255, 255);
    panel_->showColour(colour_, p);
}

void TColorPicker::onMove(const QPoint& p) {
    showAt(p);
}

void TColorPicker::onPress(platform::MouseButton b, const QPoint&) {
    // Only the left button picks, and it picks on press; any other button leaves on release.
    if (b == platform::MouseButton::Left)
        pick();
}

void TColorPicker::onRelease(platform::MouseButton b, const QPoint&) {
    if (b != platform::MouseButton::Left)
        Done();
}

void TColorPicker::onKey(platform::KeyCode key) {
    // Enter and Space pick like a left click and Escape leaves. Other keys go to Nudge, and when
    // Nudge takes one the panel is refreshed by hand.
    if (key == keys::Return || key == keys::Space)
        pick();
    else if (key == keys::Escape)
        Done();
    else if (Nudge(key))
        onMove(pointer()); // the pointer's own motion event is swallowed as our echo
}

void TColorPicker::pick() {
    // This guard makes a second click or key after the pick do nothing.
    if (Picked)
        return;
    panel_->hide();
    Picked = true;
    if (ShowResult) {
        // The colour shown at the last move, not read again.
        ReleaseInput();
        hide();
        if (playSound_)
            playSound_();
        // The dialog is centred on the panel's monitor, converted back to screen coordinates.
        TColorPickerShow dialog(colour_, panelMonitor_.translated(desktop_.topLeft()));
        dialog.exec();
    }
    // Reached in both modes; in result mode this happens only after the dialog closes.
    Done();
}

// ---------------------------------------------------------------------------------------------

HsvBox::HsvBox(QWidget* parent) : QWidget(parent) {
    // The plane takes all but the right 24 pixels (348 wide), and the bar takes the last 18,
    // leaving a 6-pixel gap.
    setFixedSize(372, 209);
    setCursor(MakeCustomCursor(CustomCursor::Swallow));
}

QRect HsvBox::plane() const {
    return QRect(0, 0, width() - 24, height());
}

QRect HsvBox::bar() const {
    return QRect(width() - 18, 0, 18, height());
}

void HsvBox::setColor(const QColor& c) {
    colour_ = c.toRgb();
    // QColor gives a grey the hue -1, so the previous hue is kept and the ring does not jump to
    // the left edge.
    if (colour_.hsvHue() >= 0)
        hue_ = colour_.hsvHue();
    update();
}

// The plane is drawn at the colour's value, with hue 0..359 running across and saturation from 255
// at the top to 0 at the bottom. On the 348-wide plane, x 174 gives hue 359 * 174 / 347 = 180. The
// bar runs the current hue and saturation from value 255 down to 0.
void HsvBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect pl = plane();
    QImage img(pl.size(), QImage::Format_RGB32);
    const int v = colour_.value();
    // std::max keeps a one-pixel side from dividing by zero.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y,
                         QColor::fromHsv(359 * x / std::max(1, pl.width() - 1),
                                         255 - 255 * y / std::max(1, pl.height() - 1), v)
                             .rgb());
    p.drawImage(pl.topLeft(), img);
    const QRect b = bar();
    for (int y = 0; y < b.height(); ++y)
        p.fillRect(QRect(b.left(), y, b.width(), 1),
                   QColor::fromHsv(hue_, colour_.hsvSaturation(),
                                   255 - 255 * y / std::max(1, b.height() - 1)));
    // Where the colour is: a ring on the plane, a mark on the bar.
    const QPoint at(hue_ * (pl.width() - 1) / 359,
                    (255 - colour_.hsvSaturation()) * (pl.height() - 1) / 255);
    // A black ring on bright planes and a white one on dark planes.
    p.setPen(v > 128 ? Qt::black : Qt::white);
    p.drawEllipse(at, 4, 4);
    // Value 255 puts the mark at the top row and value 0 at row 208.
    const int markY = (255 - v) * (b.height() - 1) / 255;
    p.setPen(Qt::black);
    p.drawRect(QRect(b.left() - 3, markY - 1, b.width() + 2, 2));
}

// Inverts the paint mapping, clamped so a drag past the box stays on its edge. On the 209-high
// plane, y 104 gives saturation 255 - 26520 / 208 = 128. On the bar only the value changes; on the
// plane the value is kept.
void HsvBox::pickAt(const QPoint& pos) {
    if (onBar_) {
        const QRect b = bar();
        const int v = 255 - 255 * std::clamp(pos.y(), 0, b.height() - 1) / (b.height() - 1);
        colour_ = QColor::fromHsv(hue_, colour_.hsvSaturation(), v);
    } else {
        const QRect pl = plane();
        hue_ = 359 * std::clamp(pos.x(), 0, pl.width() - 1) / (pl.width() - 1);
        const int s = 255 - 255 * std::clamp(pos.y(), 0, pl.height() - 1) / (pl.height() - 1);
        colour_ = QColor::fromHsv(hue_, s, colour_.value());
    }
    update();
    Q_EMIT changed();
}

void HsvBox::mousePressEvent(QMouseEvent* e) {
    // Decided once per press, so a drag that starts on the bar keeps setting the value even after
    // it crosses onto the plane. The three pixels left of the bar count as bar.
    onBar_ = e->position().x() >= bar().left() - 3;
    pickAt(e->position().toPoint());
}

void HsvBox::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton)
        pickAt(e->position().toPoint());
}

// ---------------------------------------------------------------------------------------------

TColorPickerShow::TColorPickerShow(QRgb picked, const QRect& panelMonitor, QWidget* parent)
    : QDialog(parent), picked_(picked), current_(picked) {
    setWindowTitle(QCoreApplication::translate("kvc::TColorPicker", "螢幕取色器"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(397, 341);
    // Centred on the monitor that held the corner panel.
    move(panelMonitor.left() + (panelMonitor.width() - width()) / 2,
         panelMonitor.top() + (panelMonitor.height() - height()) / 2);

    HSVBox1 = new HsvBox(this);
    HSVBox1->move(12, 10);
    auto swatchFrame = [this](const QString& caption, int x) {
        MakeLabel(this, caption, QRect(x, 222, 80, 16), Qt::black);
        auto* swatch = new QFrame(this);
        swatch->setGeometry(x, 240, 80, 44);
        swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return swatch;
    };
    ColorPanel1 = swatchFrame(QCoreApplication::translate("kvc::TColorPicker", "原始彩色"), 12);
    ColorPanel1->setCursor(MakeCustomCursor(CustomCursor::Swallow));
    // Presses on the original swatch reach eventFilter, which restores the picked colour.
    ColorPanel1->installEventFilter(this);
    ColorPanel2 = swatchFrame(QCoreApplication::translate("kvc::TColorPicker", "新彩色"), 100);

    const char* names[] = {QT_TRANSLATE_NOOP("kvc::TColorPicker", "紅:"),
                           QT_TRANSLATE_NOOP("kvc::TColorPicker", "綠:"),
                           QT_TRANSLATE_NOOP("kvc::TColorPicker", "藍:")};
    QLineEdit** fields[] = {&RedText, &GreenText, &BlueText};
    for (int i = 0; i < 3; ++i) {
        const int y = 222 + 26 * i;
        MakeLabel(this, QCoreApplication::translate("kvc::TColorPicker", names[i]),
                  QRect(200, y, 24, 22), Qt::black);
        auto* field = new QLineEdit(QStringLiteral("0"), this);
        field->setGeometry(224, y, 44, 22);
        *fields[i] = field;
        // The up-down control: steps within 0..255, no wrap.
        auto step = [field](int by) {
            // The field is read as ColourFieldValue reads it, so text that is not a number steps
            // from 255: up stays at 255 and down gives 254.
            field->setText(
                QString::number(std::clamp(ColourFieldValue(field->text()) + by, 0, 255)));
        };
        auto* up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        up->setGeometry(268, y, 16, 11);
        connect(up, &QToolButton::clicked, this, [step] { step(1); });
        auto* down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        down->setGeometry(268, y + 11, 16, 11);
        connect(down, &QToolButton::clicked, this, [step] { step(-1); });
        // setCurrent's own setText calls also emit this signal; sourceChanged drops them because
        // ChangeSource is set while setCurrent runs.
        connect(field, &QLineEdit::textChanged, this,
                [this] { sourceChanged(QStringLiteral("TEXT")); });
    }
    auto copyRow = [this](const QString& caption, QLineEdit*& field, int y, const QString& name) {
        MakeLabel(this, caption, QRect(12, y, 34, 22), Qt::black);
        field = new QLineEdit(this);
        field->setReadOnly(true);
        field->setGeometry(46, y, 100, 22);
        auto* copyButton =
            new QPushButton(QCoreApplication::translate("kvc::TColorPicker", "複製"), this);
        copyButton->setObjectName(name);
        copyButton->setToolTip(QCoreApplication::translate("kvc::TColorPicker", "複製到剪貼簿"));
        copyButton->setGeometry(150, y, 56, 22);
        connect(copyButton, &QPushButton::clicked, this, [this, &field] { copy(field->text()); });
    };
    copyRow(QStringLiteral("Dec:"), DecText, 290, QStringLiteral("BntPaste1"));
    copyRow(QStringLiteral("Hex:"), HexText, 316, QStringLiteral("BntPaste2"));
    auto* close = new QPushButton(QCoreApplication::translate("kvc::TColorPicker", "關閉"), this);
    close->setObjectName(QStringLiteral("BntClose"));
    close->setGeometry(310, 308, 75, 26);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    Timer1 = new QTimer(this);
    // Single-shot: the waiting edit is applied once, 50 ms after the change that queued it.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TColorPickerShow::applyPending);
    connect(HSVBox1, &HsvBox::changed, this, [this] { sourceChanged(QStringLiteral("HSV")); });

    // INIT stops the field updates made while the dialog fills from being queued as edits.
    ChangeSource = QStringLiteral("INIT");
    Fill(ColorPanel1, picked_);
    setCurrent(picked_, true);
    ChangeSource.clear();
    close->setFocus();
}

void TColorPickerShow::sourceChanged(const QString& source) {
    // The first source wins. Changes within the 50 ms are not queued separately, because
    // applyPending reads the controls as they stand when it fires. For example, typing "12"
    // quickly queues once and applies 12.
    if (!ChangeSource.isEmpty())
        return; // a change being applied, or one already waiting
    ChangeSource = source;
    Timer1->start(50);
}

// An HSV edit leaves the box as the user set it, while a text edit moves the box to the typed
// colour. Either way all fields are rewritten from the colour, so a typed 300 shows as 44.
void TColorPickerShow::applyPending() {
    if (ChangeSource == QLatin1String("HSV"))
        setCurrent(HSVBox1->color().rgb(), false);
    else if (ChangeSource == QLatin1String("TEXT"))
        setCurrent(ColourFromFields(RedText->text(), GreenText->text(), BlueText->text()), true);
    // Clearing the source here lets the next user edit queue again.
    ChangeSource.clear();
}

// Callers set ChangeSource before calling, so the field updates below do not come back as edits.
void TColorPickerShow::setCurrent(QRgb c, bool moveBox) {
    current_ = c;
    Fill(ColorPanel2, c);
    if (moveBox)
        HSVBox1->setColor(QColor(c));
    const ColorTexts t = FillColorTexts(c);
    RedText->setText(t.red);
    GreenText->setText(t.green);
    BlueText->setText(t.blue);
    DecText->setText(t.dec);
    HexText->setText(t.hex);
}

bool TColorPickerShow::eventFilter(QObject* watched, QEvent* e) {
    // A press on the original swatch restores the picked colour at once, without the timer.
    // ChangeSource is saved and put back, so an edit already waiting stays queued; when it fires
    // it reads controls that now show the picked colour. The press is consumed.
    if (watched == ColorPanel1 && e->type() == QEvent::MouseButtonPress) {
        const QString was = ChangeSource;
        ChangeSource = QStringLiteral("INIT");
        setCurrent(picked_, true);
        ChangeSource = was;
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TColorPickerShow::copy(const QString& text) {
    // Copying closes the dialog as accepted; Close rejects it.
    QGuiApplication::clipboard()->setText(text);
    accept();
}

} // namespace kvc
