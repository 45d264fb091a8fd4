/*
 * Builds one dialog for four kinds of picture adjustment from a per-kind table of slider rows, and
 * keeps a small before/after thumbnail pair in step with the sliders. Slider moves restart a short
 * single-shot timer whose timeout recomputes only the "after" thumbnail. FullResult computes the
 * whole picture for both OK and the held preview, and reuses its last result while the values are
 * unchanged. Holding the preview button hands that result to showOnEditor, takes the dialog off
 * screen and lets an event filter on the window behind it wait for the release. OK stores the
 * result and the slider positions, or neutral ones, in the settings.
 */
#include "adjust_color.h"

#include <QKeyEvent>

#include "base/ui_helpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kvc {
namespace {

// One slider row: its untranslated label, its range, and the amount each arrow button adds or
// takes away.
struct SliderLayout {
    const char* label;
    int lo, hi, step;
};

// count says how many of the three rows are built. The sharpen/blur table fills only the first,
// and its two blank rows are never read.
struct DialogLayout {
    const char* title;
    SliderLayout sliders[3];
    int count;
};

// Any kind other than BCG, HSL or RGB gets the sharpen/blur table. The tables are function
// statics, so the returned references stay valid for the program's run.
const DialogLayout& LayoutOf(Adjustment kind) {
    static const DialogLayout bcg{
        QT_TRANSLATE_NOOP("kvc::TAdjustColor", "亮度 對比度 灰度"),
        {{QT_TRANSLATE_NOOP("kvc::TAdjustColor", "亮度:"), -100, 100, 1},
         {QT_TRANSLATE_NOOP("kvc::TAdjustColor", "對比度:"), -100, 100, 1},
         {QT_TRANSLATE_NOOP("kvc::TAdjustColor", "灰度:"), 10, 1000, 10}},
        3};
    static const DialogLayout hsl{
        QT_TRANSLATE_NOOP("kvc::TAdjustColor", "色度 飽和度 明度"),
        {{QT_TRANSLATE_NOOP("kvc::TAdjustColor", "色度:"), -100, 100, 1},
         {QT_TRANSLATE_NOOP("kvc::TAdjustColor", "飽和度:"), -100, 100, 1},
         {QT_TRANSLATE_NOOP("kvc::TAdjustColor", "明度:"), -100, 100, 10}},
        3};
    static const DialogLayout rgb{QT_TRANSLATE_NOOP("kvc::TAdjustColor", "RGB 級別"),
                                  {{QT_TRANSLATE_NOOP("kvc::TAdjustColor", "紅:"), -255, 255, 1},
                                   {QT_TRANSLATE_NOOP("kvc::TAdjustColor", "綠:"), -255, 255, 1},
                                   {QT_TRANSLATE_NOOP("kvc::TAdjustColor", "藍:"), -255, 255, 10}},
                                  3};
    static const DialogLayout sb{
        QT_TRANSLATE_NOOP("kvc::TAdjustColor", "銳化 / 模糊"),
        {{QT_TRANSLATE_NOOP("kvc::TAdjustColor", "銳化 / 模糊:"), -10, 10, 1},
         {"", 0, 0, 1},
         {"", 0, 0, 1}},
        1};
    switch (kind) {
    case Adjustment::BCG:
        return bcg;
    case Adjustment::HSL:
        return hsl;
    case Adjustment::RGB:
        return rgb;
    default:
        return sb;
    }
}

// Both branches fit the 200 by 150 views. An 800 by 400 picture has 4*400 < 3*800, so it is scaled
// to width 200 and comes out 200 by 100. A 400 by 400 picture goes to height 150 and comes out 150
// by 150.
QImage Thumbnail(const QImage& source) {
    // To the view's width when the picture is wider than 4:3, else to its height.
    return 4 * source.height() < 3 * source.width()
               ? source.scaledToWidth(200, Qt::SmoothTransformation)
               : source.scaledToHeight(150, Qt::SmoothTransformation);
}

} // namespace

TAdjustColor::TAdjustColor(Adjustment kind, const QImage& picture, const QImage& mask,
                           const QRect& selectionBox, const QColor& background,
                           TProgramSettings& settings, QWidget* parent)
    : QDialog(parent), kind_(kind), picture_(picture), mask_(mask), settings_(settings) {
    const DialogLayout& dialogLayout = LayoutOf(kind);
    setWindowTitle(tr(dialogLayout.title));
    // The thumbnails show the selection's box, the unselected pixels in the view's background.
    QImage source = picture_;
    // With no mask, or with an invalid box, the thumbnails come from the whole picture.
    if (!mask_.isNull() && selectionBox.isValid()) {
        // The conversions let the loop below read each scan line as 32-bit pixels and as 8-bit
        // mask values.
        const QImage box = picture_.copy(selectionBox).convertToFormat(QImage::Format_RGB32);
        const QImage selected = mask_.copy(selectionBox).convertToFormat(QImage::Format_Grayscale8);
        source = QImage(selectionBox.size(), QImage::Format_RGB32);
        for (int y = 0; y < source.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(box.constScanLine(y));
            const uchar* sel = selected.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(source.scanLine(y));
            // A mask value of 128 or more counts as selected; anything lower is painted in the
            // background colour.
            for (int x = 0; x < source.width(); ++x)
                out[x] = sel[x] >= 128 ? in[x] : background.rgb();
        }
    }
    before_ = Thumbnail(source);
    // after_ starts as a copy and is recomputed from the slider values at the end of the
    // constructor.
    after_ = before_;

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4); // tight rows, so every row fits the dialog's fixed client size
    auto* pair = new QGridLayout;
    pair->addWidget(new QLabel(tr("之前"), this), 0, 0);
    pair->addWidget(new QLabel(tr("之後"), this), 0, 1);
    ImageEn1 = new QLabel(this);
    ImageEn2 = new QLabel(this);
    for (QLabel* view : {ImageEn1, ImageEn2}) {
        view->setFixedSize(200, 150);
        view->setAlignment(Qt::AlignCenter);
    }
    ImageEn1->setPixmap(QPixmap::fromImage(before_));
    ImageEn2->setPixmap(QPixmap::fromImage(after_));
    pair->addWidget(ImageEn1, 1, 0);
    pair->addWidget(ImageEn2, 1, 1);
    layout->addLayout(pair);

    auto* sliders = new QGridLayout;
    // These point at the member pointers, so row i stores its slider and value label in the
    // matching members. Rows that are not built leave their members null, which values and
    // setValues check.
    QSlider** slides[3] = {&BrightSlide, &ContrastSlide, &GammaSlide};
    QLabel** texts[3] = {&BrightText, &ContrastText, &GammaText};
    for (int i = 0; i < dialogLayout.count; ++i) {
        const SliderLayout& s = dialogLayout.sliders[i];
        auto* slider = *slides[i] = new QSlider(Qt::Horizontal, this);
        slider->setRange(s.lo, s.hi);
        auto* text = *texts[i] = new QLabel(this);
        text->setMinimumWidth(40);
        auto* up = new QToolButton(this);
        auto* down = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        // Each arrow moves the slider by the row's step, and QSlider keeps the result within the
        // range: at 100, a step of +1 leaves 100.
        connect(up, &QToolButton::clicked, slider,
                [slider, step = s.step] { slider->setValue(slider->value() + step); });
        connect(down, &QToolButton::clicked, slider,
                [slider, step = s.step] { slider->setValue(slider->value() - step); });
        sliders->addWidget(new QLabel(tr(s.label), this), i, 0);
        sliders->addWidget(slider, i, 1);
        sliders->addWidget(text, i, 2);
        sliders->addWidget(up, i, 3);
        sliders->addWidget(down, i, 4);
        valuePanels_.push_back({slider, text});
        // While ready_ is false, during construction, a change only updates the number beside the
        // slider. The thumbnail is computed once at the end.
        connect(slider, &QSlider::valueChanged, this, [this, slider, text] {
            ShowValue(slider, text);
            if (ready_)
                SliderTimer.start(); // quick moves give one recomputation
        });
    }
    layout->addLayout(sliders);

    ProcessingLabel = new QLabel(tr("進度:"), this);
    PBar = new QProgressBar(this);
    PBar->setRange(0, 100);
    auto* progress = new QHBoxLayout;
    progress->addWidget(ProcessingLabel);
    progress->addWidget(PBar);
    layout->addLayout(progress);
    // The row keeps its room while hidden: the dialog's size is fixed.
    for (QWidget* w : {static_cast<QWidget*>(ProcessingLabel), static_cast<QWidget*>(PBar)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
    }

    ChkKeepSettings = new QCheckBox(tr("保持設定"), this);
    BntPreview = new QPushButton(tr("按下預覽"), this);
    BntReset = new QPushButton(tr("重設"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(ChkKeepSettings);
    row->addWidget(BntPreview);
    row->addWidget(BntReset);
    layout->addLayout(row);
    layout->addLayout(OkCancelRow(this, BntOK, BntCancel));
    connect(BntOK, &QPushButton::clicked, this, &TAdjustColor::BntOKClick);
    connect(BntReset, &QPushButton::clicked, this, &TAdjustColor::BntResetClick);
    connect(BntPreview, &QPushButton::pressed, this, &TAdjustColor::PreviewPressed);
    // With a window behind it to hold the pointer, the held preview ends there: the button
    // itself "releases" as soon as it leaves the screen.
    connect(BntPreview, &QPushButton::released, this, [this] {
        // The button's release ends the preview only when the dialog holds the pointer itself;
        // otherwise the event filter ends it.
        if (holder_ == this)
            PreviewReleased();
    });

    // Each change restarts the 10 ms single-shot timer, so a drag that reports many values
    // recomputes once after it pauses.
    SliderTimer.setSingleShot(true);
    SliderTimer.setInterval(10);
    connect(&SliderTimer, &QTimer::timeout, this, &TAdjustColor::UpdateAfter);

    // The remembered positions when they are kept.
    const bool keep = kind == Adjustment::BCG   ? settings_.BCGKeepSettings
                      : kind == Adjustment::HSL ? settings_.HSLKeepSettings
                      : kind == Adjustment::RGB ? settings_.RGBKeepSettings
                                                : settings_.SBKeepSettings;
    ChkKeepSettings->setChecked(keep);
    // Neutral positions are set first, and kept positions then overwrite them. QSlider clamps any
    // stored value outside a slider's range.
    setValues(NeutralValues(kind));
    if (keep) {
        switch (kind) {
        case Adjustment::BCG:
            // LastGamma is stored at ten times the slider value (see BntOKClick). A stored 1500
            // gives 1500 / 1000.0 * 100 = 150 on the slider, which is shown as 1.5.
            setValues({settings_.LastBrightness, settings_.LastContrast,
                       int(std::nearbyint(settings_.LastGamma / 1000.0 * 100))});
            break;
        case Adjustment::HSL:
            setValues({settings_.LastHue, settings_.LastSaturation, settings_.LastLightness});
            break;
        case Adjustment::RGB:
            setValues({settings_.LastRed, settings_.LastGreen, settings_.LastBlue});
            break;
        case Adjustment::SharpenBlur:
            setValues({settings_.LastSharpBlur, 0, 0});
            break;
        }
    }
    // A slider left at its first position never reports a change: its panel is filled here.
    for (const auto& [slider, text] : valuePanels_)
        ShowValue(slider, text);
    // Called directly because valueChanged could not start the timer while ready_ was false.
    UpdateAfter();
    // Sharpen/blur builds one slider row instead of three, so its client area is shorter.
    SetClientSize(this, 433, kind == Adjustment::SharpenBlur ? 308 : 380);
    // From here on, slider changes schedule thumbnail updates.
    ready_ = true;
}

void TAdjustColor::ShowValue(QSlider* slider, QLabel* text) {
    // The BCG gamma slider shows its value in hundredths with one decimal, so 150 shows as "1.5".
    // Every other slider shows its raw value.
    text->setText(kind_ == Adjustment::BCG && slider == GammaSlide
                      ? QString::number(slider->value() / 100.0, 'f', 1)
                      : QString::number(slider->value()));
}

// Sliders not built for this kind read as 0, so sharpen/blur gives {value, 0, 0}.
AdjustValues TAdjustColor::values() const {
    return {BrightSlide->value(), ContrastSlide ? ContrastSlide->value() : 0,
            GammaSlide ? GammaSlide->value() : 0};
}

void TAdjustColor::setValues(const AdjustValues& v) {
    BrightSlide->setValue(v.first);
    if (ContrastSlide)
        ContrastSlide->setValue(v.second);
    if (GammaSlide)
        GammaSlide->setValue(v.third);
}

void TAdjustColor::UpdateAfter() {
    // Only the thumbnail is adjusted, and no mask is passed: its unselected pixels were already
    // replaced by the background in the constructor.
    after_ = Adjusted(before_, kind_, values());
    ImageEn2->setPixmap(QPixmap::fromImage(after_));
}

QImage TAdjustColor::FullResult() {
    const AdjustValues v = values();
    ShowProgress(true);
    QImage full;
    // The cache holds one entry: the values and the image of the last full computation. A hit
    // skips Adjusted and does not count in fullComputations_.
    if (cache_ && cache_->first == v) {
        // Only a copy, but the bar steps as for a computation, so every result looks alike.
        for (int step : {20, 35, 75, 90, 100}) {
            SetProgress(step);
            QThread::msleep(10);
        }
        full = cache_->second;
    } else {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // SetProgress is the callback that moves the bar while Adjusted works on this thread; the
        // wait cursor is restored right after it returns.
        full = Adjusted(picture_, kind_, v, mask_, [this](int percent) { SetProgress(percent); });
        QGuiApplication::restoreOverrideCursor();
        ++fullComputations_;
        // Each new computation replaces the previous entry.
        cache_ = std::make_pair(v, full);
    }
    ShowProgress(false);
    return full;
}

void TAdjustColor::ShowProgress(bool shown) {
    ProcessingLabel->setVisible(shown);
    PBar->setVisible(shown);
    if (shown)
        SetProgress(0);
}

void TAdjustColor::SetProgress(int percent) {
    PBar->setValue(percent);
    // The work runs on this thread: paint now, not when the event loop comes back.
    if (isVisible()) {
        ProcessingLabel->repaint();
        PBar->repaint();
    }
}

void TAdjustColor::PreviewPressed() {
    // A second press while previewing is ignored, so the filter and the grabs are installed only
    // once.
    if (previewing())
        return;
    const QImage full = FullResult();
    if (showOnEditor)
        showOnEditor(&full);
    // The window behind the dialog (the editor) takes the pointer and the keys until the button
    // or key is let go; without one the dialog itself stays to hear it.
    holder_ = parentWidget() ? parentWidget()->window() : this;
    holder_->installEventFilter(this);
    if (holder_ != this) {
        holder_->grabMouse(Qt::BlankCursor);
        holder_->grabKeyboard();
        // Off the screen without ending the dialog's run: hiding a dialog the ordinary way
        // closes it, and its values with it.
        QWidget::setVisible(false);
    }
}

void TAdjustColor::PreviewReleased() {
    // Guarded so that a second release, from the button or from the filter, does nothing.
    if (!previewing())
        return;
    holder_->removeEventFilter(this);
    if (holder_ != this) {
        holder_->releaseMouse();
        holder_->releaseKeyboard();
    }
    // Clearing holder_ makes previewing() false again.
    holder_ = nullptr;
    if (showOnEditor)
        showOnEditor(nullptr);
    // The button never saw its release while the dialog was off screen, so it is set back up here.
    // The dialog is then shown, raised and activated again.
    BntPreview->setDown(false);
    show();
    raise();
    activateWindow();
}

bool TAdjustColor::eventFilter(QObject* watched, QEvent* event) {
    // Auto-repeat key releases are ignored, so holding a key does not end the preview at the first
    // repeat. When holder_ is the dialog itself, its own events pass through untouched.
    if (watched == holder_ && holder_ != this &&
        (event->type() == QEvent::MouseButtonRelease ||
         (event->type() == QEvent::KeyRelease &&
          !static_cast<QKeyEvent*>(event)->isAutoRepeat()))) {
        PreviewReleased();
        return true;
    }
    if (watched == holder_ && holder_ != this &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress ||
         event->type() == QEvent::MouseButtonDblClick))
        return true; // the editor is only a view while the preview is held
    return QDialog::eventFilter(watched, event);
}

void TAdjustColor::BntResetClick() {
    // Reset recomputes the thumbnail at once instead of waiting for the timer.
    setValues(NeutralValues(kind_));
    UpdateAfter();
}

void TAdjustColor::BntOKClick() {
    const AdjustValues v = values();
    // Neutral values compute nothing: applied_ stays false and result_ stays a null image.
    if (!IsNeutral(kind_, v)) {
        // The buttons stay disabled through the computation, which runs on this thread while the
        // bar repaints.
        BntOK->setEnabled(false);
        BntCancel->setEnabled(false);
        BntPreview->setEnabled(false);
        result_ = FullResult();
        applied_ = true;
    }
    // Settings are written whether or not anything was applied. When the settings are not kept,
    // the neutral positions are stored, with gamma as 1000.
    const bool keep = ChkKeepSettings->isChecked();
    switch (kind_) {
    case Adjustment::BCG:
        settings_.BCGKeepSettings = keep;
        settings_.LastBrightness = keep ? v.first : 0;
        settings_.LastContrast = keep ? v.second : 0;
        // Gamma is stored at ten times the slider value: slider 100 is stored as 1000, which the
        // constructor turns back into 100.
        settings_.LastGamma = keep ? v.third * 10 : 1000;
        break;
    case Adjustment::HSL:
        settings_.HSLKeepSettings = keep;
        settings_.LastHue = keep ? v.first : 0;
        settings_.LastSaturation = keep ? v.second : 0;
        settings_.LastLightness = keep ? v.third : 0;
        break;
    case Adjustment::RGB:
        settings_.RGBKeepSettings = keep;
        settings_.LastRed = keep ? v.first : 0;
        settings_.LastGreen = keep ? v.second : 0;
        settings_.LastBlue = keep ? v.third : 0;
        break;
    case Adjustment::SharpenBlur:
        settings_.SBKeepSettings = keep;
        settings_.LastSharpBlur = keep ? v.first : 0;
        break;
    }
    accept();
}

} // namespace kvc
