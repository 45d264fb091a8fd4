#pragma once
// The shadow dialog of the drawing board: offsets, blur and darkness of one tool's shadow.

#include "base/system_helpers.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace kvc::board {

class TShadowSettings : public QDialog {
    Q_OBJECT
public:
    TShadowSettings(const ShadowParams& preset, QWidget* parent = nullptr);
    bool confirmed() const { return confirmed_; }
    ShadowParams result() const;

    QSpinBox *HDValue = nullptr, *VDValue = nullptr, *BValue = nullptr;
    QSlider* IntensitySlider = nullptr;
    QLineEdit* IntensityEdit = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr;

private:
    bool confirmed_ = false;
};

} // namespace kvc::board
