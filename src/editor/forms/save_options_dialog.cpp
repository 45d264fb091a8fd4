/*
 * Builds the Save As options dialog around one control chosen by the lower-cased extension: a JPEG
 * quality spin box, a PNG colour-depth combo or a GIF colour-count combo. When a picture is given,
 * it also adds a before/after preview pane. Changing a control only enables the update button, and
 * UpdatePreview then encodes the picture with options() and decodes the bytes again to show the
 * result and the byte count. options() starts from the options passed in and overwrites only the
 * field whose control exists.
 */
#include "save_options_dialog.h"

#include "base/custom_cursors.h"
#include "editor/image_view.h"
#include "editor/viewer/my_full_preview.h"
#include "editor/viewer_info.h"
#include "imaging/image_io.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <algorithm>

namespace kvc {
namespace {

// The extension must already be lower case and include the dot; the comparison is exact.
bool IsJpeg(const QString& ext) {
    return ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg") ||
           ext == QLatin1String(".jpe");
}

} // namespace

bool TSaveOptionsDialog::HasOptions(const QString& extension) {
    // Lower-casing first lets ".JPG" or ".Png" match; these are the same extensions the
    // constructor builds a control for.
    const QString ext = extension.toLower();
    return IsJpeg(ext) || ext == QLatin1String(".png") || ext == QLatin1String(".gif");
}

TSaveOptionsDialog::TSaveOptionsDialog(const QString& extension,
                                       const imaging::SaveOptions& options, QWidget* parent,
                                       const QImage& picture, qint64 sourceSize)
    : QDialog(parent), options_(options), extension_(extension.toLower()), picture_(picture),
      sourceSize_(sourceSize) {
    setWindowTitle(picture.isNull() ? tr("選項") : tr("參數預覽"));
    const QString ext = extension.toLower();
    auto* form = new QFormLayout(this);
    // At most one of Quality, PngDepth and GifColours is created; for any other extension the form
    // holds only the preview and the buttons, and options() returns the passed options as they
    // are.
    if (IsJpeg(ext)) {
        Quality = new QSpinBox(this);
        Quality->setObjectName(QStringLiteral("Quality"));
        Quality->setRange(1, 100);
        Quality->setValue(options.jpegQuality);
        form->addRow(tr("品質:"), Quality);
    } else if (ext == QLatin1String(".png")) {
        PngDepth = new QComboBox(this);
        PngDepth->setObjectName(QStringLiteral("PngDepth"));
        PngDepth->addItems({tr("全彩 (24 位元)"), tr("256 色")});
        PngDepth->setCurrentIndex(options.pngPalette ? 1 : 0);
        form->addRow(tr("色彩:"), PngDepth);
    } else if (ext == QLatin1String(".gif")) {
        GifColours = new QComboBox(this);
        GifColours->setObjectName(QStringLiteral("GifColours"));
        // Items run from 2 to 8 bits, showing 4, 8, ... 256 colours, with the bit count stored as
        // item data; options() reads that data rather than the index.
        for (int bits = 2; bits <= 8; ++bits)
            GifColours->addItem(tr("%1 色").arg(1 << bits), bits);
        // The index is bits minus 2, so clamping keeps it in 0..6; for example, a stored 1 selects
        // index 0 (4 colours) and a stored 12 selects index 6 (256).
        GifColours->setCurrentIndex(std::clamp(options.gifBitsPerPixel, 2, 8) - 2);
        form->addRow(tr("色彩:"), GifColours);
    }
    // The preview is built after the format control exists, because buildPreview connects that
    // control's change signal. Its group is also added before the button box, so the buttons stay
    // at the bottom.
    if (!picture_.isNull())
        buildPreview();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // The first encoding waits until the preview widgets exist, since UpdatePreview writes to
    // NewSizeText, PreviewAfter and BntUpdate.
    if (!picture_.isNull())
        UpdatePreview();
}

void TSaveOptionsDialog::buildPreview() {
    auto* group = new QGroupBox(tr("預覽"), this);
    auto* column = new QVBoxLayout(group);
    auto* views = new QHBoxLayout;
    auto side = [&](const QString& caption, const char* name) {
        auto* box = new QVBoxLayout;
        auto* label = new QLabel(caption, group);
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(label);
        auto* view = new TImageView(group);
        view->setObjectName(QLatin1String(name));
        view->setFixedSize(280, 210);
        view->setSelectMode(SelectMode::Pan);
        view->setFitCursor(MakeCustomCursor(CustomCursor::OpenHand));
        box->addWidget(view);
        views->addLayout(box);
        return view;
    };
    PreviewBefore = side(tr("套用參數前"), "PreviewBefore");
    PreviewAfter = side(tr("套用參數後"), "PreviewAfter");
    // Only the before view gets the picture here; the after view is filled by UpdatePreview.
    PreviewBefore->setImage(picture_);
    PreviewBefore->setZoom(PreviewBefore->BestFitZoom(), false);
    column->addLayout(views);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("新檔案大小:"), group));
    NewSizeText = new QLabel(group);
    NewSizeText->setObjectName(QStringLiteral("NewSizeText"));
    row->addWidget(NewSizeText, 1);
    BntUpdate = new QPushButton(tr("更新預覽"), group);
    BntUpdate->setObjectName(QStringLiteral("BntUpdate"));
    BntFullScreen = new QPushButton(tr("全螢幕"), group);
    BntFullScreen->setObjectName(QStringLiteral("BntFullScreen"));
    row->addWidget(BntUpdate);
    row->addWidget(BntFullScreen);
    column->addLayout(row);
    // layout() is the QFormLayout made in the constructor, so this cast holds only because
    // buildPreview is called from there.
    static_cast<QFormLayout*>(layout())->addRow(group);
    connect(BntUpdate, &QPushButton::clicked, this, &TSaveOptionsDialog::UpdatePreview);
    connect(BntFullScreen, &QPushButton::clicked, this, &TSaveOptionsDialog::ShowFullScreen);
    // The two small views move together.
    connect(PreviewBefore, &TImageView::viewChanged, this,
            [this] { PreviewAfter->ShowSameAs(*PreviewBefore); });
    // Any change to an option marks the preview as stale by enabling the update button; encoding
    // is not redone until that button or ShowFullScreen asks for it.
    auto outOfDate = [this] { BntUpdate->setEnabled(true); };
    if (Quality)
        connect(Quality, &QSpinBox::valueChanged, this, outOfDate);
    if (PngDepth)
        connect(PngDepth, &QComboBox::currentIndexChanged, this, outOfDate);
    if (GifColours)
        connect(GifColours, &QComboBox::currentIndexChanged, this, outOfDate);
}

void TSaveOptionsDialog::UpdatePreview() {
    if (picture_.isNull())
        return;
    QApplication::setOverrideCursor(MakeCustomCursor(CustomCursor::HourGlass));
    // The picture is encoded to bytes and read back, so the after view shows what the chosen
    // options lose and the byte count is the new file's size.
    const QByteArray file = imaging::EncodeImage(picture_, extension_, options());
    const QImage encoded = imaging::ReadImage(file, extension_);
    QApplication::restoreOverrideCursor();
    newSize_ = file.size();
    NewSizeText->setText(ComparisonSizeText(newSize_));
    PreviewAfter->setImage(encoded);
    // Puts the after view at the before view's zoom and position, which a freshly set image would
    // not otherwise have.
    PreviewAfter->ShowSameAs(*PreviewBefore);
    BntUpdate->setEnabled(false);
}

void TSaveOptionsDialog::ShowFullScreen() {
    if (picture_.isNull())
        return;
    // A stale preview is refreshed first, so the large window compares the current options.
    if (BntUpdate->isEnabled())
        UpdatePreview();
    ComparisonInput input;
    input.source = picture_;
    input.encoded = PreviewAfter->image();
    input.zoom = ComparisonZoom(PreviewBefore->zoom());
    const QSize view = PreviewBefore->viewport()->size();
    // The image point under the middle of the before view, so the large window opens on what the
    // small view is showing.
    input.centre = PreviewBefore->viewToImage(QPointF(view.width() / 2.0, view.height() / 2.0));
    input.sourceSize = sourceSize_;
    input.newSize = newSize_;
    // Over the monitor of the window the dialog belongs to.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : this;
    // Falls back to a 1024x768 rectangle at the origin when the owning window has no screen.
    const QRect monitor = owner->screen() ? owner->screen()->geometry() : QRect(0, 0, 1024, 768);
    TMyFullPreview large(input, monitor, this);
    // The small views and buttons are disabled while the modal window runs.
    const QList<QWidget*> held{PreviewBefore, PreviewAfter, BntUpdate, BntFullScreen};
    for (QWidget* w : held)
        w->setEnabled(false);
    large.exec();
    // The small views take the mouse again a moment later, so the closing click does not pan.
    QTimer::singleShot(200, this, [this, held] {
        for (QWidget* w : held)
            w->setEnabled(w != BntUpdate);
    });
}

imaging::SaveOptions TSaveOptionsDialog::options() const {
    // Starting from the stored options keeps every field that has no control here at its passed
    // value.
    imaging::SaveOptions o = options_;
    if (Quality)
        o.jpegQuality = Quality->value();
    if (PngDepth)
        o.pngPalette = PngDepth->currentIndex() == 1;
    if (GifColours)
        o.gifBitsPerPixel = GifColours->currentData().toInt();
    return o;
}

} // namespace kvc
