#pragma once
// The encoder options of Save As for the formats that have any: JPEG quality, PNG colour depth,
// GIF colours.

#include "imaging/codecs/codec.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace kvc {

class TSaveOptionsDialog : public QDialog {
    Q_OBJECT
public:
    TSaveOptionsDialog(const QString& extension, const imaging::SaveOptions& options,
                       QWidget* parent = nullptr);
    imaging::SaveOptions options() const;

    // Whether the format of `extension` has options to ask for.
    static bool HasOptions(const QString& extension);

    QSpinBox* Quality = nullptr;     // JPEG
    QComboBox* PngDepth = nullptr;   // PNG: 0 true colour, 1 256 colours
    QComboBox* GifColours = nullptr; // GIF: 4, 8, ... 256 colours

private:
    imaging::SaveOptions options_;
};

} // namespace kvc
