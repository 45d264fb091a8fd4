/*
 * Edits the caption settings in a dialog whose controls LoadControls fills from the settings and
 * only BntOKClick writes back. Colours live on the swatch buttons themselves, as a dynamic
 * property shown as the button's background, and the font lives in font_. Every control change
 * rebuilds a sample caption band from the current controls. Rebuilds start only once LoadControls
 * has set filled_, so the many changes made while loading produce one preview. In options mode the
 * "use caption" box is hidden and the options always show.
 */
#include "comment_settings.h"

#include "base/colour.h"
#include "base/svg_icons.h"
#include "base/ui_helpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvc {

TCommentSettings::TCommentSettings(TProgramSettings& settings, const QString& computerName,
                                   const QString& userName, bool optionsMode, QWidget* parent)
    : QDialog(parent), settings_(settings), computerName_(computerName), userName_(userName),
      optionsMode_(optionsMode) {
    setWindowTitle(tr("題注"));
    auto* layout = new QVBoxLayout(this);
    UseCaption = new QCheckBox(tr("自動提示題注"), this);
    QFont bold = UseCaption->font();
    bold.setBold(true);
    UseCaption->setFont(bold);
    layout->addWidget(UseCaption);

    GroupBox1 = new QGroupBox(tr("選項"), this);
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(new QLabel(tr("標題 :"), GroupBox1), 0, 0);
    CaptionComputerName = new QCheckBox(tr("電腦名"), GroupBox1);
    CaptionUsername = new QCheckBox(tr("用戶名"), GroupBox1);
    CaptionDateTime = new QCheckBox(tr("日期時間"), GroupBox1);
    grid->addWidget(CaptionComputerName, 0, 1);
    grid->addWidget(CaptionUsername, 0, 2);
    grid->addWidget(CaptionDateTime, 0, 3);
    // Makes a colour swatch button. A click opens the colour dialog at the button's colour; a
    // cancelled dialog gives an invalid colour and leaves the swatch unchanged.
    auto colour = [this](const QString& hint) {
        auto* b = new QToolButton(GroupBox1);
        b->setToolTip(hint);
        b->setFixedSize(32, 18);
        connect(b, &QToolButton::clicked, this, [this, b] {
            const QColor chosen = QColorDialog::getColor(swatch(b), this);
            if (chosen.isValid())
                setSwatch(b, chosen);
        });
        return b;
    };
    grid->addWidget(new QLabel(tr("框架 :"), GroupBox1), 1, 0);
    CaptionBorderColor = colour(tr("邊框彩色"));
    CaptionBKColor = colour(tr("背景彩色"));
    grid->addWidget(CaptionBorderColor, 1, 1);
    grid->addWidget(CaptionBKColor, 1, 2);
    grid->addWidget(new QLabel(tr("邊框大小 :"), GroupBox1), 2, 0);
    CaptionBorderSize = new QSpinBox(GroupBox1);
    CaptionBorderSize->setRange(0, 10);
    grid->addWidget(CaptionBorderSize, 2, 1);
    CaptionBottom = new QCheckBox(tr("下"), GroupBox1);
    grid->addWidget(CaptionBottom, 2, 2);
    BntFont = new QPushButton(tr("字體"), GroupBox1);
    CaptionFontColor = colour(tr("字體彩色"));
    grid->addWidget(BntFont, 3, 0);
    grid->addWidget(CaptionFontColor, 3, 1);
    auto* alignRow = new QHBoxLayout;
    BntLeft = new QToolButton(GroupBox1);
    BntCenter = new QToolButton(GroupBox1);
    BntRight = new QToolButton(GroupBox1);
    // The alignment icons of the text windows: glyphs would depend on the installed fonts.
    BntLeft->setIcon(SvgIcon(QStringLiteral(":/icons/editor/align-left.svg")));
    BntCenter->setIcon(SvgIcon(QStringLiteral(":/icons/editor/align-centre.svg")));
    BntRight->setIcon(SvgIcon(QStringLiteral(":/icons/editor/align-right.svg")));
    BntLeft->setToolTip(tr("左對齊"));
    BntCenter->setToolTip(tr("齊中"));
    BntRight->setToolTip(tr("右對齊"));
    for (QToolButton* b : {BntLeft, BntCenter, BntRight}) {
        b->setCheckable(true);
        alignRow->addWidget(b);
        // Toggle buttons of one group, all of which may be up.
        connect(b, &QToolButton::toggled, this, [this, b](bool on) {
            if (on)
                for (QToolButton* other : {BntLeft, BntCenter, BntRight})
                    if (other != b)
                        other->setChecked(false);
            RebuildPreview();
        });
    }
    grid->addLayout(alignRow, 3, 2);
    FontLabel = new QLabel(GroupBox1);
    grid->addWidget(FontLabel, 4, 0, 1, 4);
    layout->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(tr("預覽"), this);
    auto* previewLayout = new QVBoxLayout(GroupBox2);
    ImageEn2 = new QLabel(GroupBox2);
    ImageEn2->setFixedSize(514, 226);
    previewLayout->addWidget(ImageEn2);
    layout->addWidget(GroupBox2);

    QHBoxLayout* buttons = OkCancelRow(this, BntOK, BntCancel);
    BntReset = new QPushButton(tr("重置"), this);
    buttons->insertWidget(0, BntReset);
    // With the options hidden the box stays at the top and the buttons at the bottom.
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(BntOK, &QPushButton::clicked, this, &TCommentSettings::BntOKClick);
    connect(BntReset, &QPushButton::clicked, this, &TCommentSettings::BntResetClick);
    connect(BntFont, &QPushButton::clicked, this, [this] {
        bool ok = false;
        // A cancelled font dialog leaves ok false and the font unchanged.
        const QFont chosen = QFontDialog::getFont(&ok, font_, this);
        if (ok)
            setSampleFont(chosen);
    });
    for (QCheckBox* box : {CaptionComputerName, CaptionUsername, CaptionDateTime, CaptionBottom})
        connect(box, &QCheckBox::toggled, this, &TCommentSettings::RebuildPreview);
    connect(CaptionBorderSize, &QSpinBox::valueChanged, this, &TCommentSettings::RebuildPreview);
    connect(UseCaption, &QCheckBox::toggled, this, &TCommentSettings::UpdateVisibility);

    UseCaption->setVisible(!optionsMode_);
    // Options mode is shorter because the "use caption" box is hidden.
    resize(549, optionsMode_ ? 474 : 502);
    // LoadControls runs after every connection is made, so the visibility and the preview it sets
    // up see every control in place.
    LoadControls();
}

QColor TCommentSettings::swatch(QToolButton* b) const {
    // A button that was never given a colour returns an invalid QColor.
    return b->property("colour").value<QColor>();
}

void TCommentSettings::setSwatch(QToolButton* b, const QColor& c) {
    // The colour is kept on the button, so reading a swatch needs no other state; the style sheet
    // only displays it.
    b->setProperty("colour", c);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid gray; }").arg(c.name()));
    RebuildPreview();
}

void TCommentSettings::setSampleFont(const QFont& font) {
    font_ = font;
    FontLabel->setText(CaptionFontDescription(font_));
    RebuildPreview();
}

void TCommentSettings::LoadControls() {
    const CaptionStyle style = CaptionStyleOf(settings_);
    UseCaption->setChecked(settings_.UseCaption);
    CaptionComputerName->setChecked(settings_.CaptionComputerName);
    CaptionUsername->setChecked(settings_.CaptionUsername);
    CaptionDateTime->setChecked(settings_.CaptionDateTime);
    setSwatch(CaptionBorderColor, style.borderColour);
    setSwatch(CaptionBKColor, style.backColour);
    CaptionBorderSize->setValue(style.borderSize); // outside 0..10 shows 3
    CaptionBottom->setChecked(settings_.CaptionBottom);
    setSwatch(CaptionFontColor, style.fontColour);
    // CaptionAlign 0, 1 and 2 press left, centre and right. Any other value leaves all three up,
    // which reads as right.
    BntLeft->setChecked(settings_.CaptionAlign == 0);
    BntCenter->setChecked(settings_.CaptionAlign == 1);
    BntRight->setChecked(settings_.CaptionAlign == 2);
    setSampleFont(style.font);
    // Set only after every control holds its loaded value. The RebuildPreview calls made by the
    // setters above all return early, and the one at the end builds the preview.
    filled_ = true;
    UpdateVisibility();
    RebuildPreview();
}

void TCommentSettings::UpdateVisibility() {
    // Options mode shows the options whatever the check box says.
    const bool shown = optionsMode_ || UseCaption->isChecked();
    GroupBox1->setVisible(shown);
    GroupBox2->setVisible(shown);
    BntReset->setVisible(shown);
}

CaptionStyle TCommentSettings::styleFromControls() const {
    CaptionStyle s;
    s.borderColour = swatch(CaptionBorderColor);
    s.backColour = swatch(CaptionBKColor);
    s.borderSize = CaptionBorderSize->value();
    s.atBottom = CaptionBottom->isChecked();
    s.font = font_;
    s.fontColour = swatch(CaptionFontColor);
    s.align = BntLeft->isChecked()     ? CaptionAlign::Left
              : BntCenter->isChecked() ? CaptionAlign::Centre
                                       : CaptionAlign::Right; // none pressed counts as right
    return s;
}

void TCommentSettings::RebuildPreview() {
    if (!filled_)
        return;
    // The sample is 10 pixels smaller than the 514 by 226 label in each direction, so it is 504 by
    // 216.
    preview_ = QImage(ImageEn2->width() - 10, ImageEn2->height() - 10, QImage::Format_RGB32);
    preview_.fill(QColor(240, 240, 240));
    const CaptionStyle style = styleFromControls();
    // created_ is fixed at construction, so the date and time in the sample stay the same across
    // rebuilds.
    const QString info =
        CaptionInfoLine(CaptionComputerName->isChecked(), CaptionUsername->isChecked(),
                        CaptionDateTime->isChecked(), computerName_, userName_, created_);
    const QString sample = tr("這是個題注示例");
    // Laid out as on a capture, but within the sample's width and over it.
    CaptionLayout layout = LayOutCaption(preview_.width(), info, sample, style);
    layout.width = preview_.width();
    // A bottom band starts bandHeight pixels above the sample's lower edge; a top band starts at
    // 0.
    PaintCaptionBand(preview_, style.atBottom ? preview_.height() - layout.bandHeight : 0, layout,
                     info, sample, style);
    ImageEn2->setPixmap(QPixmap::fromImage(preview_));
}

void TCommentSettings::BntResetClick() {
    // Reset changes only the controls, and each setter rebuilds the preview. The settings change
    // only on OK, and UseCaption is left as it is.
    CaptionComputerName->setChecked(false);
    CaptionUsername->setChecked(false);
    CaptionDateTime->setChecked(true);
    setSwatch(CaptionBorderColor, Qt::red);
    setSwatch(CaptionBKColor, Qt::white);
    CaptionBorderSize->setValue(3);
    CaptionBottom->setChecked(false);
    setSwatch(CaptionFontColor, Qt::blue);
    BntLeft->setChecked(true);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(16);
    font.setBold(true);
    setSampleFont(font);
}

void TCommentSettings::BntOKClick() {
    settings_.UseCaption = UseCaption->isChecked();
    settings_.CaptionDateTime = CaptionDateTime->isChecked();
    settings_.CaptionComputerName = CaptionComputerName->isChecked();
    settings_.CaptionUsername = CaptionUsername->isChecked();
    settings_.CaptionBorderColor = RgbToColor(swatch(CaptionBorderColor).rgb());
    settings_.CaptionBKColor = RgbToColor(swatch(CaptionBKColor).rgb());
    // The stored border size is kept within 0..10, the spin box's range.
    settings_.CaptionBorderSize = std::clamp(CaptionBorderSize->value(), 0, 10);
    settings_.CaptionBottom = CaptionBottom->isChecked();
    settings_.CaptionFontName = font_.family();
    settings_.CaptionFontSize = font_.pointSize();
    // Each font attribute adds its flag, so a bold italic font stores fsBold | fsItalic.
    FontStyles styles = 0;
    if (font_.bold())
        styles |= fsBold;
    if (font_.italic())
        styles |= fsItalic;
    if (font_.underline())
        styles |= fsUnderline;
    if (font_.strikeOut())
        styles |= fsStrikeOut;
    settings_.CaptionFontStyle = styles;
    settings_.CaptionFontColor = RgbToColor(swatch(CaptionFontColor).rgb());
    // The same mapping LoadControls reads: with no button pressed, 2 is stored.
    settings_.CaptionAlign = BntLeft->isChecked() ? 0 : BntCenter->isChecked() ? 1 : 2;
    accept();
}

} // namespace kvc
