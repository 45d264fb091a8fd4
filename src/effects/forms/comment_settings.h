#pragma once
// The caption settings: which information the band shows, its frame, background, position and
// the font of the user's text, with a live preview of the band.

#include "base/settings/program_settings.h"
#include "effects/caption.h"

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace kvc {

class TCommentSettings : public QDialog {
    Q_OBJECT
public:
    // `optionsMode`: opened from the caption box, without the "ask for a caption" box.
    TCommentSettings(TProgramSettings& settings, const QString& computerName,
                     const QString& userName, bool optionsMode, QWidget* parent = nullptr);

    void BntOKClick();
    void BntResetClick();
    // The preview picture as last built.
    const QImage& preview() const { return preview_; }
    QFont sampleFont() const { return font_; }
    void setSampleFont(const QFont& font);

    QCheckBox *UseCaption = nullptr, *CaptionComputerName = nullptr, *CaptionUsername = nullptr,
              *CaptionDateTime = nullptr, *CaptionBottom = nullptr;
    QToolButton *CaptionBorderColor = nullptr, *CaptionBKColor = nullptr,
                *CaptionFontColor = nullptr;
    QSpinBox* CaptionBorderSize = nullptr;
    QPushButton *BntFont = nullptr, *BntOK = nullptr, *BntCancel = nullptr, *BntReset = nullptr;
    QToolButton *BntLeft = nullptr, *BntCenter = nullptr, *BntRight = nullptr;
    QLabel *FontLabel = nullptr, *ImageEn2 = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;

private:
    void LoadControls();
    void RebuildPreview();
    void UpdateVisibility();
    CaptionStyle styleFromControls() const;
    QColor swatch(QToolButton* b) const;
    void setSwatch(QToolButton* b, const QColor& c);

    TProgramSettings& settings_;
    QString computerName_, userName_;
    QDateTime created_ = QDateTime::currentDateTime();
    bool optionsMode_;
    bool filled_ = false;
    QFont font_;
    QImage preview_;
};

} // namespace kvc
