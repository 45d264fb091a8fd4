/*
 * Builds the Save As options dialog with the one control for the file's format and reads the
 * choices back as SaveOptions. The constructor creates only the control of its extension and
 * leaves the other pointers null. options() starts from the options it was given and overwrites
 * only fields whose control exists, so the other formats' settings pass through unchanged.
 */
#include "save_options_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <algorithm>

namespace kvc {
namespace {

// Expects the extension in lower case, with its dot; both callers lower it first.
bool IsJpeg(const QString& ext) {
    return ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg") ||
           ext == QLatin1String(".jpe");
}

} // namespace

// Case is ignored, so ".PNG" and ".Jpeg" count.
bool TSaveOptionsDialog::HasOptions(const QString& extension) {
    const QString ext = extension.toLower();
    return IsJpeg(ext) || ext == QLatin1String(".png") || ext == QLatin1String(".gif");
}

TSaveOptionsDialog::TSaveOptionsDialog(const QString& extension,
                                       const imaging::SaveOptions& options, QWidget* parent)
    : QDialog(parent), options_(options) {
    setWindowTitle(tr("選項"));
    const QString ext = extension.toLower();
    auto* form = new QFormLayout(this);
    if (IsJpeg(ext)) {
        Quality = new QSpinBox(this);
        Quality->setObjectName(QStringLiteral("Quality"));
        Quality->setRange(1, 100);
        // A stored quality outside 1..100 is held to that range by the spin box.
        Quality->setValue(options.jpegQuality);
        form->addRow(tr("品質:"), Quality);
    } else if (ext == QLatin1String(".png")) {
        PngDepth = new QComboBox(this);
        PngDepth->setObjectName(QStringLiteral("PngDepth"));
        PngDepth->addItems({tr("全彩 (24 位元)"), tr("256 色")});
        // Index 1 stands for the palette choice, and options() reads it back the same way.
        PngDepth->setCurrentIndex(options.pngPalette ? 1 : 0);
        form->addRow(tr("色彩:"), PngDepth);
    } else if (ext == QLatin1String(".gif")) {
        GifColours = new QComboBox(this);
        GifColours->setObjectName(QStringLiteral("GifColours"));
        // Each item shows 2 to the power of bits colours and keeps bits as its data: 2 shows 4,
        // and 8 shows 256.
        for (int bits = 2; bits <= 8; ++bits)
            GifColours->addItem(tr("%1 色").arg(1 << bits), bits);
        // The index is bits minus 2. Stored values outside 2..8 are clamped, so 1 selects 4
        // colours and 12 selects 256.
        GifColours->setCurrentIndex(std::clamp(options.gifBitsPerPixel, 2, 8) - 2);
        form->addRow(tr("色彩:"), GifColours);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// GIF colours come from the item's data rather than its index, so they are bits per pixel, not a
// colour count.
imaging::SaveOptions TSaveOptionsDialog::options() const {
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
