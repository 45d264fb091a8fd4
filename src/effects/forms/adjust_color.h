#pragma once
// The editor's colour and sharpness dialogs: brightness/contrast/gamma, hue/saturation/
// lightness, RGB levels and sharpen/blur. Each shows a before/after thumbnail pair that follows
// its sliders, shows the result on the whole picture while its preview button is held, and
// gives the adjusted picture on OK.

#include "base/settings/program_settings.h"
#include "effects/adjust.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <QTimer>
#include <utility>
#include <vector>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;

namespace kvc {

class TAdjustColor : public QDialog {
    Q_OBJECT
public:
    // `mask`: the selection (8-bit, the picture's size), or null; `selectionBox` its bounds.
    TAdjustColor(Adjustment kind, const QImage& picture, const QImage& mask,
                 const QRect& selectionBox, const QColor& background, TProgramSettings& settings,
                 QWidget* parent = nullptr);

    bool applied() const { return applied_; }
    const QImage& result() const { return result_; }
    AdjustValues values() const;
    void setValues(const AdjustValues& v);
    const QImage& afterThumbnail() const { return after_; }
    // How many times the whole picture was computed (the held preview's cache saves some).
    int fullComputations() const { return fullComputations_; }

    // Shows the whole adjusted picture in the editor while held; null gives the picture back.
    std::function<void(const QImage*)> showOnEditor;

    void BntOKClick();
    void BntResetClick();
    void PreviewPressed();
    void PreviewReleased();
    // True while the whole result is held on the editor and the dialog is out of the way.
    bool previewing() const { return holder_ != nullptr; }

    QSlider *BrightSlide = nullptr, *ContrastSlide = nullptr, *GammaSlide = nullptr;
    QLabel *BrightText = nullptr, *ContrastText = nullptr, *GammaText = nullptr;
    QLabel *ImageEn1 = nullptr, *ImageEn2 = nullptr, *ProcessingLabel = nullptr;
    QProgressBar* PBar = nullptr;
    QPushButton *BntPreview = nullptr, *BntOK = nullptr, *BntCancel = nullptr, *BntReset = nullptr;
    QCheckBox* ChkKeepSettings = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage FullResult();
    void ShowProgress(bool shown);
    void SetProgress(int percent);
    void UpdateAfter();
    void ShowValue(QSlider* slider, QLabel* text);

    Adjustment kind_;
    QImage picture_, mask_, before_, after_, result_;
    TProgramSettings& settings_;
    bool ready_ = false;
    bool applied_ = false;
    std::optional<std::pair<AdjustValues, QImage>> cache_;
    int fullComputations_ = 0;
    QTimer SliderTimer;
    // The window that holds the pointer and the keys while the held preview shows: the
    // dialog's own window is gone from the screen then, and its button never hears the release.
    QPointer<QWidget> holder_;
    std::vector<std::pair<QSlider*, QLabel*>> valuePanels_;
};

class TAdjustColorBCG : public TAdjustColor {
public:
    template <typename... A>
    explicit TAdjustColorBCG(A&&... a) : TAdjustColor(Adjustment::BCG, std::forward<A>(a)...) {}
};
class TAdjustColorHSL : public TAdjustColor {
public:
    template <typename... A>
    explicit TAdjustColorHSL(A&&... a) : TAdjustColor(Adjustment::HSL, std::forward<A>(a)...) {}
};
class TAdjustColorRGB : public TAdjustColor {
public:
    template <typename... A>
    explicit TAdjustColorRGB(A&&... a) : TAdjustColor(Adjustment::RGB, std::forward<A>(a)...) {}
};
class TSharpenBlur : public TAdjustColor {
public:
    template <typename... A>
    explicit TSharpenBlur(A&&... a)
        : TAdjustColor(Adjustment::SharpenBlur, std::forward<A>(a)...) {}
};

} // namespace kvc
