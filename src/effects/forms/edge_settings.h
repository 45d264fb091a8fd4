#pragma once
// The edge effects settings ("邊緣 / 水印"): drop shadow, torn edge and watermark with a live
// preview in which the watermark can be dragged.

#include "base/settings/program_settings.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace kvc {

class TEdgeSettings : public QDialog {
    Q_OBJECT
public:
    // `editorMode`: opened by the editor's edge command, without the "apply to every capture"
    // box; OK reads "套用". `programFolder` holds the sample watermark "ROZeru.png".
    TEdgeSettings(TProgramSettings& settings, const QString& programFolder, bool editorMode,
                  QWidget* parent = nullptr);

    // After OK: at least one effect is switched on.
    bool applyFlag() const { return apply_; }
    void BntOKClick();
    void BntResetClick();
    const QImage& preview() const { return preview_; }
    QPoint watermarkOffset() const { return offset_; }
    // Moves the watermark in the preview to `topLeft` (preview pixels), as a drag does.
    void DragWatermarkTo(const QPoint& topLeft);

    QCheckBox *UseEffects = nullptr, *UseDropShadow = nullptr, *UseTornEdge = nullptr,
              *UseWatermark = nullptr;
    QSpinBox *DropShadowSize = nullptr, *DropShadowBlur = nullptr, *DropShadowDark = nullptr,
             *TornEdgeSize = nullptr, *WatermarkTrans = nullptr;
    QComboBox *TornEdgeBorder = nullptr, *WatermarkPos = nullptr;
    QLineEdit* WatermarkFile = nullptr;
    QToolButton* BntWatermark = nullptr;
    QLabel *Label34 = nullptr, *ImageEn = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr, *BntReset = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadControls();
    void UpdateVisibility();
    void RebuildPreview(bool reloadWatermark = false);
    QPoint anchorForZeroOffset() const;
    void WriteOffsetLabel();

    TProgramSettings& settings_;
    QString programFolder_;
    bool editorMode_;
    bool ready_ = false;
    bool apply_ = false;
    QPoint offset_;
    QImage watermark_; // cached between rebuilds that do not reload it
    QImage preview_;
    QRect watermarkRect_; // in preview pixels
    std::optional<QPoint> dragGrip_;
};

} // namespace kvc
