/*
 * Builds a dialog from a ShadowParams preset: spin boxes for the horizontal and vertical offset
 * and the blur, and a slider with a number field for the darkness. Every preset value is clamped
 * into its control's range. confirmed() turns true only when OK is clicked, and result() then
 * reads the four controls back as ShadowParams in the same order as the preset.
 */
#include "shadow_settings.h"

#include "base/ui_helpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace kvc::board {

TShadowSettings::TShadowSettings(const ShadowParams& preset, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("陰影"));
    auto* grid = new QGridLayout(this);
    // Each call clamps the preset into the box's range, puts the label in column 0, and lets the
    // box span columns 1 and 2, beside the slider and field of the darkness row.
    auto spin = [&](const QString& label, int lo, int hi, int value, int row) {
        auto* box = new QSpinBox(this);
        box->setRange(lo, hi);
        box->setValue(std::clamp(value, lo, hi));
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(box, row, 1, 1, 2);
        return box;
    };
    HDValue = spin(tr("水平深度 :"), -30, 30, preset.horizontal, 0);
    VDValue = spin(tr("垂直深度 :"), -30, 30, preset.vertical, 1);
    BValue = spin(tr("模糊 :"), 0, 30, preset.blur, 2);
    IntensitySlider = new QSlider(Qt::Horizontal, this);
    IntensitySlider->setRange(0, 100);
    IntensitySlider->setValue(std::clamp(preset.intensity, 0, 100));
    IntensityEdit = new QLineEdit(QString::number(IntensitySlider->value()), this);
    IntensityEdit->setValidator(new QIntValidator(0, 100, IntensityEdit));
    IntensityEdit->setMaximumWidth(48);
    grid->addWidget(new QLabel(tr("暗度 :"), this), 3, 0);
    grid->addWidget(IntensitySlider, 3, 1);
    grid->addWidget(IntensityEdit, 3, 2);
    // The slider and the field mirror each other. textEdited fires only for the user's typing and
    // not for setText, so this pair cannot call each other in a loop.
    connect(IntensitySlider, &QSlider::valueChanged, this, [this](int v) {
        if (IntensityEdit->text() != QString::number(v))
            IntensityEdit->setText(QString::number(v));
    });
    connect(IntensityEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        // Text that is not a number, such as an empty field, leaves the slider as it is. The
        // validator keeps numbers within 0..100.
        const int v = text.toInt(&ok);
        if (ok && v != IntensitySlider->value())
            IntensitySlider->setValue(v);
    });
    grid->addLayout(OkCancelRow(this, BntOK, BntCancel), 4, 0, 1, 3);
    connect(BntOK, &QPushButton::clicked, this, [this] {
        // Set before accept(), so confirmed() is already true when exec() returns.
        confirmed_ = true;
        accept();
    });
    resize(254, 200);
}

ShadowParams TShadowSettings::result() const {
    // The darkness comes from the slider, which the field keeps in step.
    return {HDValue->value(), VDValue->value(), BValue->value(), IntensitySlider->value()};
}

} // namespace kvc::board
