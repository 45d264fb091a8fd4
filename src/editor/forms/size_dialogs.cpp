/*
 * Holds three modal size dialogs that share SizeFields, a pair of SizeField width and height boxes
 * plus an optional standard-size combo, placed at fixed pixel positions. SizeField lets any text
 * through and turns anything that is not a whole number in 0..kLargest into kInvalid, its range
 * minimum, which is shown as "?". Bad input therefore reaches accept(), where SizeFields::valid
 * refuses it with a message and moves focus to that field. TResizeImage couples width and height
 * through a re-entry guard and resamples the image. TSelectionSize selects a rectangle of the
 * asked size, and TExpandCanvas grows the canvas by, or sets it to, a size at one of nine anchors;
 * resize and canvas save the image to the view's undo before replacing it.
 */
#include "size_dialogs.h"

#include "editor/image_view.h"
#include "editor/size_rules.h"

#include "base/colour.h"
#include "base/settings/program_settings.h"
#include "imaging/codecs/codec.h"
#include "imaging/resize.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace kvc {
namespace {

// OK is the default button, and Cancel sits 88 pixels to its right. OK goes through the dialog's
// overridden accept(), so validation runs before the dialog closes.
void AddButtons(QDialog* dialog, int x, int y) {
    auto* ok = new QPushButton(QDialog::tr("確定"), dialog);
    ok->setObjectName(QStringLiteral("BntOK"));
    ok->setGeometry(x, y, 80, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QDialog::tr("取消"), dialog);
    cancel->setObjectName(QStringLiteral("BntCancel"));
    cancel->setGeometry(x + 88, y, 80, 26);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace

SizeField::SizeField(QWidget* parent) : QSpinBox(parent) {
    setRange(kInvalid, kLargest);
    setSpecialValueText(QStringLiteral("?"));
}

// Every text is let through so typing is never blocked; judging happens in valueFromText and in
// SizeFields::valid.
QValidator::State SizeField::validate(QString&, int&) const {
    return QValidator::Acceptable;
}

// Blank text counts as 0, while text that is not an integer, is negative or is above kLargest
// becomes kInvalid. For example, " 640 " gives 640 and "64a" gives kInvalid.
int SizeField::valueFromText(const QString& text) const {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok && v >= 0 && v <= kLargest ? v : kInvalid;
}

void SizeField::stepBy(int steps) {
    // Stepping starts from at least 0, so an arrow press on "?" counts from 0 rather than from
    // kInvalid; one step up from "?" gives singleStep(), and the result is held within
    // 0..maximum().
    setValue(std::clamp(std::max(value(), 0) + steps * singleStep(), 0, maximum()));
    selectAll();
}

QAbstractSpinBox::StepEnabled SizeField::stepEnabled() const {
    StepEnabled e = StepNone;
    if (value() < maximum())
        e |= StepUpEnabled;
    // Down is enabled only above 0, so the arrows never reach the invalid minimum.
    if (value() > 0)
        e |= StepDownEnabled;
    return e;
}

SizeFields::SizeFields(QDialog* dialog, int top, bool withStandardSizes) {
    auto* w = new QLabel(QDialog::tr(" 寬度"), dialog);
    w->setGeometry(12, top, 50, 22);
    PixelWidth = new SizeField(dialog);
    PixelWidth->setObjectName(QStringLiteral("PixelWidth"));
    PixelWidth->setGeometry(60, top, 80, 22);
    auto* x = new QLabel(QStringLiteral("x"), dialog);
    x->setGeometry(146, top, 10, 22);
    auto* h = new QLabel(QDialog::tr("高度"), dialog);
    h->setGeometry(160, top, 40, 22);
    PixelHeight = new SizeField(dialog);
    PixelHeight->setObjectName(QStringLiteral("PixelHeight"));
    PixelHeight->setGeometry(196, top, 80, 22);
    // StandardSize stays null unless asked for, and it sits 32 pixels below the fields.
    if (withStandardSizes) {
        StandardSize = new QComboBox(dialog);
        StandardSize->setObjectName(QStringLiteral("StandardSize"));
        StandardSize->addItems(StandardSizeItems());
        StandardSize->setGeometry(12, top + 32, 264, 24);
    }
}

bool SizeFields::valid(QWidget* dialog, bool zeroAllowed) const {
    // What is typed counts, even if the field still has the focus.
    PixelWidth->interpretText();
    PixelHeight->interpretText();
    // Zero is allowed only for the canvas dialog, where it means no change on that side. Width is
    // checked first, so only the first bad field is reported.
    const int min = zeroAllowed ? 0 : 1;
    if (PixelWidth->value() < min)
        return refuse(dialog, PixelWidth);
    if (PixelHeight->value() < min)
        return refuse(dialog, PixelHeight);
    return true;
}

// Always returns false, so callers can return its result directly.
bool SizeFields::refuse(QWidget* dialog, SizeField* field) const {
    QMessageBox::information(dialog, dialog->windowTitle(),
                             field == PixelWidth ? QDialog::tr("無效的寬度!")
                                                 : QDialog::tr("無效的高度!"));
    field->setFocus();
    return false;
}

bool SizeFields::fitsInMemory(QWidget* dialog, const QSize& size) const {
    if (imaging::DecodedSizeAllowed(size.width(), size.height()))
        return true;
    // Larger than any picture the program holds: the field that makes it so is refused.
    return refuse(dialog, size.width() > size.height() ? PixelWidth : PixelHeight);
}

// ------------------------------------------------------------------ resize

TResizeImage::TResizeImage(TImageView& view, QWidget* parent)
    : QDialog(parent), fields(this, 48, true), view_(view), original_(view.image().size()) {
    setWindowTitle(tr("調整大小"));
    setFixedSize(279, 155);
    auto* label = new QLabel(tr("調整大小 :") + QStringLiteral("\n") + tr("(像素)"), this);
    label->setGeometry(12, 8, 200, 36);
    fields.PixelWidth->setValue(original_.width());
    fields.PixelHeight->setValue(original_.height());
    // Editing one side sets the other through CoupledHeight or CoupledWidth. guard_ names the
    // field being written, so the other field's valueChanged, fired by this setValue, returns at
    // once instead of writing back. Coupling is skipped when the original side is 0 or the new
    // value is below 0.
    connect(fields.PixelWidth, &QSpinBox::valueChanged, this, [this](int width) {
        if (!guard_.isEmpty())
            return;
        guard_ = QStringLiteral("PixelWidth");
        if (original_.width() > 0 && width >= 0)
            fields.PixelHeight->setValue(CoupledHeight(width, original_));
        guard_.clear();
    });
    connect(fields.PixelHeight, &QSpinBox::valueChanged, this, [this](int height) {
        if (!guard_.isEmpty())
            return;
        guard_ = QStringLiteral("PixelHeight");
        if (original_.height() > 0 && height >= 0)
            fields.PixelWidth->setValue(CoupledWidth(height, original_));
        guard_.clear();
    });
    // Entry 0 is ignored, and the combo returns to it afterwards, so it acts like a menu and the
    // same entry can be picked again. Setting guard_ stops the coupling, so both values from
    // StandardSizeFields are kept as given.
    connect(fields.StandardSize, &QComboBox::activated, this, [this](int index) {
        if (index <= 0)
            return;
        const QSize f =
            StandardSizeFields(ParseStandardSize(fields.StandardSize->itemText(index)), original_);
        guard_ = QStringLiteral("StandardSize");
        fields.PixelWidth->setValue(f.width());
        fields.PixelHeight->setValue(f.height());
        guard_.clear();
        fields.StandardSize->setCurrentIndex(0);
        fields.PixelWidth->setFocus();
    });
    AddButtons(this, 100, 120);
}

void TResizeImage::accept() {
    if (!fields.valid(this, false))
        return;
    // The typed size goes through FitInsideKeepingAspect with the current image size. The result
    // is what fitsInMemory checks and what is resampled. A refusal leaves the dialog open and the
    // image untouched.
    const QSize size = FitInsideKeepingAspect(
        QSize(fields.PixelWidth->value(), fields.PixelHeight->value()), view_.image().size());
    if (!fields.fitsInMemory(this, size))
        return;
    view_.undo().Save(view_.image());
    view_.setImage(imaging::ResizeLanczos3(view_.image(), size));
    QDialog::accept();
}

// ------------------------------------------------------------------ selection size

TSelectionSize::TSelectionSize(TImageView& view, TProgramSettings& settings, QWidget* parent)
    : QDialog(parent), fields(this, 48, true), view_(view), settings_(settings) {
    setWindowTitle(tr("選取大小"));
    setFixedSize(286, 155);
    auto* label = new QLabel(tr("選取大小 :") + QStringLiteral("\n") + tr("(像素)"), this);
    label->setGeometry(12, 8, 200, 36);
    // Capping the fields at the image size makes setValue clamp any larger selection size, whether
    // typed or from a standard entry.
    fields.PixelWidth->setMaximum(view.image().width());
    fields.PixelHeight->setMaximum(view.image().height());
    const QRect box = view.selectionBox();
    // With no selection both fields start at 0, which valid() refuses, so a size must be entered.
    fields.PixelWidth->setValue(box.isEmpty() ? 0 : box.width());
    fields.PixelHeight->setValue(box.isEmpty() ? 0 : box.height());
    // The last accepted size is offered as entry 1, just under entry 0, but only when both sides
    // are positive.
    if (settings.LastSelectionW > 0 && settings.LastSelectionH > 0)
        fields.StandardSize->insertItem(1, QStringLiteral("%1 x %2 (Last Use)")
                                               .arg(settings.LastSelectionW)
                                               .arg(settings.LastSelectionH));
    // There is no coupling here, so the parsed size is written as it is, within the image-size
    // maximums.
    connect(fields.StandardSize, &QComboBox::activated, this, [this](int index) {
        if (index <= 0)
            return;
        const QSize s = ParseStandardSize(fields.StandardSize->itemText(index));
        fields.PixelWidth->setValue(s.width());
        fields.PixelHeight->setValue(s.height());
        fields.StandardSize->setCurrentIndex(0);
        fields.PixelWidth->setFocus();
    });
    AddButtons(this, 100, 120);
}

void TSelectionSize::accept() {
    if (!fields.valid(this, false))
        return;
    const QSize wanted(fields.PixelWidth->value(), fields.PixelHeight->value());
    const QRect box = view_.selectionBox();
    // The current selection's top-left is passed when there is one, else nullopt.
    view_.selectRect(
        SelectionOfSize(wanted, view_.image().size(),
                        box.isEmpty() ? std::nullopt : std::optional<QPoint>(box.topLeft())));
    // The requested size, not the resulting rectangle, is remembered for the next "Last Use"
    // entry.
    settings_.LastSelectionW = wanted.width();
    settings_.LastSelectionH = wanted.height();
    QDialog::accept();
}

// ------------------------------------------------------------------ canvas

TExpandCanvas::TExpandCanvas(TImageView& view, TProgramSettings& settings, Mode mode,
                             std::function<std::optional<QRgb>()> pickColour, QWidget* parent)
    : QDialog(parent), fields(this, 96, false), view_(view), settings_(settings), mode_(mode) {
    const bool expand = mode == Mode::Expand;
    setWindowTitle(expand ? tr("擴大畫布") : tr("畫布大小"));
    setFixedSize(346, 178);
    auto* readoutLabel = new QLabel(expand ? tr("新畫布大小 : ") : tr("舊大小 : "), this);
    readoutLabel->setGeometry(12, 10, 110, 20);
    SizeLabel = new QLabel(this);
    SizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    SizeLabel->setGeometry(120, 10, 110, 20);
    auto* fieldsLabel = new QLabel(expand ? tr("擴大按 :") : tr("新大小 : "), this);
    fieldsLabel->setGeometry(12, 72, 200, 20);
    const QSize image = view.image().size();
    // In Expand mode the fields hold amounts to add and start from the settings, with negative
    // stored values shown as 0. In canvas-size mode they start at the image size.
    fields.PixelWidth->setValue(expand ? std::max(0, settings.ExpandCanvasW) : image.width());
    fields.PixelHeight->setValue(expand ? std::max(0, settings.ExpandCanvasH) : image.height());
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 9; ++i) {
        anchors[i] = new QPushButton(this);
        anchors[i]->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        anchors[i]->setCheckable(true);
        // Nine checkable buttons form a 3x3 grid with ids 1..9, row by row from the top left; the
        // exclusive group keeps one checked.
        anchors[i]->setGeometry(250 + (i % 3) * 28, 10 + (i / 3) * 28, 26, 26);
        group->addButton(anchors[i], i + 1);
    }
    group->setExclusive(true);
    const int pos = settings.ExpandCanvasPos;
    // A stored position outside 1..9 falls back to button 5, the centre.
    anchors[pos >= 1 && pos <= 9 ? pos - 1 : 4]->setChecked(true);
    CanvasBK = new QPushButton(tr("背景"), this);
    CanvasBK->setObjectName(QStringLiteral("CanvasBK"));
    // Left of OK and Cancel: the size fields take the row under the anchors.
    CanvasBK->setGeometry(12, 144, 82, 26);
    setColour(ColorToQColor(settings.ExpandCanvasColor));
    connect(CanvasBK, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(colour_, this);
        if (c.isValid())
            setColour(c);
    });
    // The picker button exists only when a picker function is given; an empty result from it
    // leaves the colour unchanged.
    if (pickColour) {
        // Beside the background button.
        SpeedButton10 = new QPushButton(tr("取"), this);
        SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
        SpeedButton10->setToolTip(tr("螢幕取色器"));
        SpeedButton10->setGeometry(98, 144, 26, 26);
        connect(SpeedButton10, &QPushButton::clicked, this, [this, pickColour] {
            if (const std::optional<QRgb> picked = pickColour())
                setColour(QColor(*picked));
        });
    }
    for (QSpinBox* s : {fields.PixelWidth, fields.PixelHeight})
        connect(s, &QSpinBox::valueChanged, this, &TExpandCanvas::updateSizeLabel);
    updateSizeLabel();
    AddButtons(this, 160, 144);
}

void TExpandCanvas::setColour(const QColor& c) {
    colour_ = c;
    // The button shows the colour as its background; colour_ is the value accept() stores and
    // fills with.
    CanvasBK->setStyleSheet(QStringLiteral("background: %1").arg(c.name()));
}

int TExpandCanvas::anchor() const {
    for (int i = 0; i < 9; ++i)
        if (anchors[i]->isChecked())
            return i + 1;
    // Gives 1..9, or 5 when no button is checked.
    return 5;
}

void TExpandCanvas::updateSizeLabel() {
    const QSize image = view_.image().size();
    // In Expand mode the label shows the image plus the amounts, so an 800x600 image with 20 and 0
    // shows "820 x 600". In canvas-size mode it keeps showing the old size.
    const QSize shown = mode_ == Mode::Expand
                            ? image + QSize(fields.PixelWidth->value(), fields.PixelHeight->value())
                            : image;
    SizeLabel->setText(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height()));
}

void TExpandCanvas::accept() {
    if (!fields.valid(this, true))
        return;
    const int w = fields.PixelWidth->value(), h = fields.PixelHeight->value();
    // Settings are written before the size checks, so the anchor, colour and expand amounts are
    // remembered even when the canvas is unchanged or refused.
    settings_.ExpandCanvasPos = anchor();
    if (mode_ == Mode::Expand) {
        settings_.ExpandCanvasW = w;
        settings_.ExpandCanvasH = h;
    }
    settings_.ExpandCanvasColor = RgbToColor(colour_.rgb());
    const QSize image = view_.image().size();
    // A default QSize is invalid and stays so unless a branch sets it. Expand needs either amount
    // positive: 800x600 with 0 and 40 gives 800x640. Canvas size needs both sides positive.
    // Otherwise the dialog closes with the image unchanged.
    QSize size;
    if (mode_ == Mode::Expand && (w > 0 || h > 0))
        size = image + QSize(w, h);
    else if (mode_ == Mode::CanvasSize && w > 0 && h > 0)
        size = QSize(w, h);
    if (size.isValid() && !fields.fitsInMemory(this, size))
        return;
    if (size.isValid()) {
        // The anchor number becomes the horizontal and vertical placement handed to ResizeCanvas.
        const auto [horizontal, vertical] = AnchorPlacement(anchor());
        view_.undo().Save(view_.image());
        view_.setImage(
            imaging::ResizeCanvas(view_.image(), size, horizontal, vertical, colour_.rgb()));
    }
    QDialog::accept();
}

} // namespace kvc
