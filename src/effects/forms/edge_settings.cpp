/*
 * Edits the drop-shadow, torn-edge and watermark settings. A preview renders the ticked effects on
 * a plain grey sample and draws the watermark over it. LoadControls corrects out-of-range stored
 * values, fills the controls and then sets ready_. While ready_ is false (before that, during
 * BntResetClick and while RebuildPreview runs) rebuilds return at once. The watermark sits at the
 * anchor of its position index plus offset_; dragging on the preview changes the offset through
 * the event filter, and OK stores it as WatermarkX and WatermarkY.
 */
#include "edge_settings.h"

#include "base/file_dialogs.h"
#include "base/ui_helpers.h"
#include "effects/edge_effects.h"
#include "imaging/codecs/codec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kvc {
namespace {

// The preview label's fixed size; samples are drawn 10 pixels smaller in each direction.
constexpr QSize kView(560, 283);

// An out-of-range value gives the fallback, not the nearest bound: Clamped(15, 1, 10, 3) is 3, not
// 10.
int Clamped(int value, int lo, int hi, int fallback) {
    return value < lo || value > hi ? fallback : value;
}

} // namespace

TEdgeSettings::TEdgeSettings(TProgramSettings& settings, const QString& programFolder,
                             bool editorMode, QWidget* parent)
    : QDialog(parent), settings_(settings), programFolder_(programFolder), editorMode_(editorMode) {
    setWindowTitle(tr("邊緣 / 水印"));
    auto* layout = new QVBoxLayout(this);
    UseEffects = new QCheckBox(tr("自動套用已選中的效果"), this);
    QFont bold = UseEffects->font();
    bold.setBold(true);
    UseEffects->setFont(bold);
    layout->addWidget(UseEffects);

    GroupBox1 = new QGroupBox(tr("效果"), this);
    auto* grid = new QGridLayout(GroupBox1);
    // Adds a labelled spin box, the label in the given column and the box in the next. The label's
    // buddy ties it to the box, which UpdateVisibility relies on.
    auto spin = [this, grid](const QString& label, int lo, int hi, int row, int column) {
        auto* box = new QSpinBox(GroupBox1);
        box->setRange(lo, hi);
        auto* caption = new QLabel(label, GroupBox1);
        caption->setBuddy(box);
        grid->addWidget(caption, row, column);
        grid->addWidget(box, row, column + 1);
        // The lambda drops the new value, so RebuildPreview gets its default argument.
        connect(box, &QSpinBox::valueChanged, this, [this] { RebuildPreview(); });
        return box;
    };
    UseDropShadow = new QCheckBox(tr("陰影"), GroupBox1);
    grid->addWidget(UseDropShadow, 0, 0);
    DropShadowSize = spin(tr("深度 :"), 1, 10, 0, 1);
    DropShadowBlur = spin(tr("模糊 :"), 1, 10, 0, 3);
    DropShadowDark = spin(tr("暗度 :"), 1, 10, 0, 5);
    UseTornEdge = new QCheckBox(tr("撕裂邊緣"), GroupBox1);
    grid->addWidget(UseTornEdge, 1, 0);
    TornEdgeSize = spin(tr("大小 :"), 1, 30, 1, 1);
    TornEdgeBorder = new QComboBox(GroupBox1);
    TornEdgeBorder->addItems({tr("下"), tr("右"), tr("下右")});
    auto* edgeLabel = new QLabel(tr("邊緣 :"), GroupBox1);
    edgeLabel->setBuddy(TornEdgeBorder);
    grid->addWidget(edgeLabel, 1, 3);
    grid->addWidget(TornEdgeBorder, 1, 4);
    UseWatermark = new QCheckBox(tr(" 水印圖像"), GroupBox1);
    grid->addWidget(UseWatermark, 2, 0);
    WatermarkFile = new QLineEdit(GroupBox1);
    WatermarkFile->setReadOnly(true);
    BntWatermark = new QToolButton(GroupBox1);
    BntWatermark->setText(QStringLiteral("..."));
    BntWatermark->setToolTip(tr("選取圖像檔案"));
    grid->addWidget(WatermarkFile, 2, 1, 1, 4);
    grid->addWidget(BntWatermark, 2, 5);
    WatermarkPos = new QComboBox(GroupBox1);
    WatermarkPos->addItems(
        {tr("上左"), tr("上中"), tr("上右"), tr("齊中"), tr("下左"), tr("下中"), tr("下右")});
    auto* positionLabel = new QLabel(tr("位置 :"), GroupBox1);
    positionLabel->setBuddy(WatermarkPos);
    grid->addWidget(positionLabel, 3, 0);
    grid->addWidget(WatermarkPos, 3, 1);
    Label34 = new QLabel(GroupBox1);
    grid->addWidget(Label34, 3, 2);
    WatermarkTrans = spin(tr("不透明度 :"), 1, 10, 3, 3);
    layout->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(tr("預覽"), this);
    auto* previewLayout = new QVBoxLayout(GroupBox2);
    ImageEn = new QLabel(GroupBox2);
    ImageEn->setFixedSize(kView);
    ImageEn->installEventFilter(this);
    ImageEn->setMouseTracking(true);
    previewLayout->addWidget(ImageEn);
    layout->addWidget(GroupBox2);

    QHBoxLayout* buttons = OkCancelRow(this, BntOK, BntCancel);
    if (editorMode_)
        BntOK->setText(tr("套用"));
    BntReset = new QPushButton(tr("重置"), this);
    buttons->insertWidget(0, BntReset);
    // With the options hidden the box stays at the top and the buttons at the bottom.
    layout->addStretch(1);
    layout->addLayout(buttons);

    for (QCheckBox* box : {UseDropShadow, UseTornEdge})
        connect(box, &QCheckBox::toggled, this, [this] {
            UpdateVisibility();
            RebuildPreview();
        });
    connect(UseWatermark, &QCheckBox::toggled, this, [this](bool on) {
        // Ticking the watermark with no file chosen fills in a picture from the program folder
        // when one exists there. A file already chosen is kept.
        const QString sample =
            QFileInfo(programFolder_ + QStringLiteral("/ROZeru.png")).absoluteFilePath();
        if (on && WatermarkFile->text().isEmpty() && QFileInfo::exists(sample))
            WatermarkFile->setText(sample);
        UpdateVisibility();
        // true reloads the watermark image, since the file may just have been filled in.
        RebuildPreview(true);
    });
    connect(UseEffects, &QCheckBox::toggled, this, &TEdgeSettings::UpdateVisibility);
    connect(TornEdgeBorder, &QComboBox::currentIndexChanged, this, [this] { RebuildPreview(); });
    connect(WatermarkPos, &QComboBox::currentIndexChanged, this, [this] {
        // During LoadControls and BntResetClick ready_ is false, so this does nothing and the
        // offset they set is kept.
        if (!ready_)
            return;
        offset_ = QPoint(0, 0); // another anchor starts without an offset
        WriteOffsetLabel();
        RebuildPreview();
    });
    connect(BntWatermark, &QToolButton::clicked, this, [this] {
        const QString path =
            AskFileToOpen(this, QString(), QString(),
                          imaging::PictureOpenFilters(tr("所有格式")).join(QStringLiteral(";;")));
        // A cancelled file dialog gives an empty path and changes nothing.
        if (path.isEmpty())
            return;
        WatermarkFile->setText(path);
        RebuildPreview(true);
    });
    connect(BntOK, &QPushButton::clicked, this, &TEdgeSettings::BntOKClick);
    connect(BntReset, &QPushButton::clicked, this, &TEdgeSettings::BntResetClick);

    UseEffects->setVisible(!editorMode_);
    // Editor mode is shorter because the "use effects" box is hidden.
    resize(594, editorMode_ ? 513 : 542);
    LoadControls();
}

void TEdgeSettings::LoadControls() {
    TProgramSettings& s = settings_;
    // Stored values out of their ranges are corrected in the settings before they are shown.
    s.DropShadowSize = Clamped(s.DropShadowSize, 1, 10, 3);
    s.DropShadowBlur = Clamped(s.DropShadowBlur, 1, 10, 3);
    s.DropShadowDark = Clamped(s.DropShadowDark, 1, 10, 7);
    s.TornEdgeSize = Clamped(s.TornEdgeSize, 1, 30, 10);
    s.TornEdgeBorder = Clamped(s.TornEdgeBorder, 0, 2, 2);
    s.WatermarkPos = Clamped(s.WatermarkPos, 0, 6, 6);
    s.WatermarkX = Clamped(s.WatermarkX, -1000, 1000, 0);
    s.WatermarkY = Clamped(s.WatermarkY, -1000, 1000, 0);
    s.WatermarkTrans = Clamped(s.WatermarkTrans, 0, 10, 9);
    UseEffects->setChecked(s.UseEffects);
    UseDropShadow->setChecked(s.UseDropShadow);
    DropShadowSize->setValue(s.DropShadowSize);
    DropShadowBlur->setValue(s.DropShadowBlur);
    DropShadowDark->setValue(s.DropShadowDark);
    UseTornEdge->setChecked(s.UseTornEdge);
    TornEdgeSize->setValue(s.TornEdgeSize);
    TornEdgeBorder->setCurrentIndex(s.TornEdgeBorder);
    UseWatermark->setChecked(s.UseWatermark);
    WatermarkFile->setText(s.WatermarkFile);
    WatermarkPos->setCurrentIndex(s.WatermarkPos);
    // A stored opacity of 0 passes the check above but is below the spin box's minimum, so 1 is
    // shown, and OK then stores 1.
    WatermarkTrans->setValue(std::max(1, s.WatermarkTrans));
    offset_ = QPoint(s.WatermarkX, s.WatermarkY);
    WriteOffsetLabel();
    // Set only after every control holds its loaded value. The signals fired by the setters above
    // neither rebuild the preview nor zero the offset, and the rebuild below loads the watermark
    // once.
    ready_ = true;
    UpdateVisibility();
    RebuildPreview(true);
}

void TEdgeSettings::WriteOffsetLabel() {
    Label34->setText(QStringLiteral("(X, Y= %1, %2)").arg(offset_.x()).arg(offset_.y()));
}

void TEdgeSettings::UpdateVisibility() {
    // An effect's controls, with their labels, show only while the effect is ticked.
    const auto show = [this](std::initializer_list<QWidget*> controls, bool on) {
        for (QWidget* w : controls) {
            w->setVisible(on);
            // Labels are found by buddy, so only the spin boxes' and combo boxes' captions follow
            // them. Label34, listed directly, is hidden itself.
            for (QLabel* label : GroupBox1->findChildren<QLabel*>())
                if (label->buddy() == w)
                    label->setVisible(on);
        }
    };
    show({DropShadowSize, DropShadowBlur, DropShadowDark}, UseDropShadow->isChecked());
    show({TornEdgeSize, TornEdgeBorder}, UseTornEdge->isChecked());
    show({WatermarkFile, BntWatermark, WatermarkPos, Label34, WatermarkTrans},
         UseWatermark->isChecked());
    const bool shown = editorMode_ || UseEffects->isChecked();
    GroupBox1->setVisible(shown);
    GroupBox2->setVisible(shown);
    BntReset->setVisible(shown);
    // The title tells the user about dragging only while a watermark is ticked.
    GroupBox2->setTitle(UseWatermark->isChecked() ? tr("預覽 (提示: 水印圖像可以用滑鼠拖曳)")
                                                  : tr("預覽"));
}

// The watermark's top-left with no offset, for the current position index, over a sample of the
// label size less 10. offset_ is measured from this point.
QPoint TEdgeSettings::anchorForZeroOffset() const {
    const QSize sample(kView.width() - 10, kView.height() - 10);
    return WatermarkAnchor(sample, watermark_.size(), WatermarkPos->currentIndex(), 0, 0);
}

void TEdgeSettings::RebuildPreview(bool reloadWatermark) {
    if (!ready_)
        return;
    // Cleared while building, so any rebuild asked for meanwhile returns at once.
    ready_ = false;
    const bool shadow = UseDropShadow->isChecked(), torn = UseTornEdge->isChecked(),
               mark = UseWatermark->isChecked();
    // With nothing ticked, the preview label is hidden and nothing is rendered.
    if (!shadow && !torn && !mark) {
        ImageEn->hide();
        ready_ = true;
        return;
    }
    ImageEn->show();
    const int blur = DropShadowBlur->value(), size = DropShadowSize->value();
    // d shrinks the sample. With a shadow of blur 3 and size 3, d = 5*3 + 2*3 = 21, so the sample
    // is 529 by 252. A torn edge alone takes 7, and a watermark alone takes nothing.
    const int d = shadow ? 5 * blur + 2 * size : torn ? 7 : 0;
    QImage sample(kView.width() - d - 10, kView.height() - d - 10, QImage::Format_RGB32);
    sample.fill(QColor(240, 240, 240));
    if (shadow || torn) {
        EdgeEffectOptions o;
        o.shadowOffset = size;
        o.shadowRadius = shadow ? blur : 0;
        o.shadowDarkness = DropShadowDark->value();
        o.tornSize = torn ? TornEdgeSize->value() : 0;
        // The border index 0..2 is passed as 1..3, and 0 is passed when there is no torn edge.
        o.tornSides = torn ? TornEdgeBorder->currentIndex() + 1 : 0;
        o.keyColour = qRgb(17, 77, 177);
        o.randomSeeded = false;
        sample = RenderEdgeEffects(sample, o);
    }
    preview_ = sample;
    // Cleared first so that a press finds no watermark when none is drawn.
    watermarkRect_ = QRect();
    if (mark && QFileInfo::exists(WatermarkFile->text())) {
        // The file is read only when asked or when no image is held yet; other rebuilds reuse the
        // image.
        if (reloadWatermark || watermark_.isNull()) {
            watermark_ = LoadWatermarkImage(WatermarkFile->text());
            if (watermark_.isNull()) {
                // A file that fails to load is replaced by a 3 by 3 transparent image, so later
                // rebuilds keep it instead of reading the file again.
                watermark_ = QImage(3, 3, QImage::Format_ARGB32);
                watermark_.fill(Qt::transparent);
            }
        }
        const QPoint at = anchorForZeroOffset() + offset_;
        QPainter p(&preview_);
        // The opacity is rounded to a whole 8-bit step: 8 gives 8*255/10 = 204, and 204/255 = 0.8.
        p.setOpacity(std::nearbyint(WatermarkTrans->value() * 255 / 10.0) / 255.0);
        p.drawImage(at, watermark_);
        watermarkRect_ = QRect(at, watermark_.size());
    }
    ImageEn->setPixmap(QPixmap::fromImage(preview_));
    ready_ = true;
}

void TEdgeSettings::DragWatermarkTo(const QPoint& topLeft) {
    // offset_ is measured from the zero-offset anchor. An anchor at (400, 200) and a top-left at
    // (380, 190) give an offset of (-20, -10).
    offset_ = topLeft - anchorForZeroOffset();
    WriteOffsetLabel();
    RebuildPreview();
}

bool TEdgeSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ImageEn) {
        // The preview lets the watermark be moved with the mouse, and nothing else.
        if (event->type() == QEvent::MouseButtonPress) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // A press outside the watermark sets no grip, so later moves do nothing; the press is
            // swallowed either way.
            if (watermarkRect_.contains(at))
                dragGrip_ = at - watermarkRect_.topLeft();
            return true;
        }
        if (event->type() == QEvent::MouseMove && dragGrip_) {
            // The grip keeps the grabbed point under the pointer. Grabbed at (5, 5) within the
            // watermark, a pointer at (100, 80) puts its top-left at (95, 75).
            DragWatermarkTo(static_cast<QMouseEvent*>(event)->position().toPoint() - *dragGrip_);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            dragGrip_.reset();
            return true;
        }
        if (event->type() == QEvent::Wheel)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TEdgeSettings::BntResetClick() {
    // Rebuilds and the position handler are held off while the values change. The anchor change
    // therefore does not zero offset_, and one rebuild runs at the end. The tick boxes, the file
    // and UseEffects are not reset.
    ready_ = false;
    DropShadowSize->setValue(3);
    DropShadowBlur->setValue(3);
    DropShadowDark->setValue(7);
    TornEdgeSize->setValue(10);
    TornEdgeBorder->setCurrentIndex(2);
    WatermarkPos->setCurrentIndex(6);
    WatermarkTrans->setValue(8);
    offset_ = QPoint(-35, -35);
    WriteOffsetLabel();
    ready_ = true;
    RebuildPreview();
}

void TEdgeSettings::BntOKClick() {
    TProgramSettings& s = settings_;
    s.UseEffects = UseEffects->isChecked();
    s.UseDropShadow = UseDropShadow->isChecked();
    s.DropShadowSize = DropShadowSize->value();
    s.DropShadowBlur = DropShadowBlur->value();
    s.DropShadowDark = DropShadowDark->value();
    s.UseTornEdge = UseTornEdge->isChecked();
    s.TornEdgeSize = TornEdgeSize->value();
    s.TornEdgeBorder = TornEdgeBorder->currentIndex();
    s.UseWatermark = UseWatermark->isChecked();
    // Surrounding spaces are trimmed from the stored path.
    s.WatermarkFile = WatermarkFile->text().trimmed();
    s.WatermarkPos = WatermarkPos->currentIndex();
    s.WatermarkX = offset_.x();
    s.WatermarkY = offset_.y();
    s.WatermarkTrans = WatermarkTrans->value();
    // apply_ is true when any of the three effects is ticked, whatever UseEffects says.
    apply_ = s.UseDropShadow || s.UseTornEdge || s.UseWatermark;
    accept();
}

} // namespace kvc
