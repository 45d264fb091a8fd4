#pragma once
// The screen colour picker: the colour of any pixel of the frozen desktop shows live in a
// corner panel with a 7x magnifier; a click (or Enter, or Space) takes it. With a result the
// picked colour opens in the result dialog; in pick-only mode the caller just receives it.

#include "capture_overlay.h"
#include "color_pick.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QTimer;

namespace kvc {

class PickerPanel;

class TColorPicker : public CaptureOverlay {
    Q_OBJECT
public:
    // `panelMonitor`: the monitor of the capture panel, where the corner panel lives (screen
    // coordinates). `showResult` opens the result dialog after the pick; `playSound` plays the
    // capture sound before it.
    TColorPicker(platform::Platform& platform, QImage frozen, const QRect& panelMonitor,
                 bool showResult = true, std::function<void()> playSound = nullptr);
    // The picked colour; none when the user left without picking.
    std::optional<QRgb> Run();

protected:
    void onMove(const QPoint& p) override;
    void onPress(platform::MouseButton b, const QPoint& p) override;
    void onRelease(platform::MouseButton b, const QPoint& p) override;
    void onKey(platform::KeyCode key) override;

private:
    void pick();
    void showAt(const QPoint& p);

    QRect panelMonitor_; // overlay coordinates
    bool ShowResult = true;
    bool Picked = false;
    std::function<void()> playSound_;
    PickerPanel* panel_ = nullptr;
    PickerPanelPlace place_;
    QRgb colour_ = 0;
};

// A hue-saturation box with a value bar: the hue runs across, the saturation down, the value
// on the bar at the right.
class HsvBox : public QWidget {
    Q_OBJECT
public:
    explicit HsvBox(QWidget* parent = nullptr);
    QColor color() const { return colour_; }
    void setColor(const QColor& c);
Q_SIGNALS:
    void changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QRect plane() const;
    QRect bar() const;
    void pickAt(const QPoint& p);

    QColor colour_ = Qt::red;
    int hue_ = 0; // kept while the saturation or value is 0
    bool onBar_ = false;
};

// The result dialog: the picked colour beside the one being edited, its red, green and blue
// fields, its decimal and hexadecimal forms and the buttons that copy them.
class TColorPickerShow : public QDialog {
    Q_OBJECT
public:
    TColorPickerShow(QRgb picked, const QRect& panelMonitor, QWidget* parent = nullptr);
    QRgb CurrentColor() const { return current_; }

    HsvBox* HSVBox1 = nullptr;
    QLineEdit* RedText = nullptr;
    QLineEdit* GreenText = nullptr;
    QLineEdit* BlueText = nullptr;
    QLineEdit* DecText = nullptr;
    QLineEdit* HexText = nullptr;
    QWidget* ColorPanel1 = nullptr;
    QWidget* ColorPanel2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void sourceChanged(const QString& source);
    void applyPending();
    void setCurrent(QRgb c, bool moveBox);
    void copy(const QString& text);

    QRgb picked_;
    QRgb current_;
    QString ChangeSource;
    QTimer* Timer1 = nullptr;
};

} // namespace kvc
