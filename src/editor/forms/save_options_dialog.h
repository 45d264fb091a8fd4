#pragma once
// The encoder options of Save As for the formats that have any: JPEG quality, PNG colour depth,
// GIF colours; given the picture, with a preview of it before and after encoding, the new
// file's size, and the large comparison window.

#include "imaging/codecs/codec.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kvc {

class TImageView;

class TSaveOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `sourceSize` is the size of the file the picture came from (0: none).
    TSaveOptionsDialog(const QString& extension, const imaging::SaveOptions& options,
                       QWidget* parent = nullptr, const QImage& picture = {},
                       qint64 sourceSize = 0);
    imaging::SaveOptions options() const;

    // Encodes the picture with the current options and shows the result.
    void UpdatePreview();
    // The large comparison window (after updating a preview that is out of date).
    void ShowFullScreen();
    qint64 NewFileSize() const { return newSize_; }

    // Whether the format of `extension` has options to ask for.
    static bool HasOptions(const QString& extension);

    QSpinBox* Quality = nullptr;     // JPEG
    QComboBox* PngDepth = nullptr;   // PNG: 0 true colour, 1 256 colours
    QComboBox* GifColours = nullptr; // GIF: 4, 8, ... 256 colours
    TImageView* PreviewBefore = nullptr;
    TImageView* PreviewAfter = nullptr;
    QLabel* NewSizeText = nullptr;
    QPushButton* BntUpdate = nullptr; // "更新預覽", enabled while the preview is out of date
    QPushButton* BntFullScreen = nullptr; // "全螢幕"

private:
    void buildPreview();

    imaging::SaveOptions options_;
    QString extension_;
    QImage picture_;
    qint64 sourceSize_ = 0;
    qint64 newSize_ = 0;
};

} // namespace kvc
