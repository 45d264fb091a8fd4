#pragma once
// The resize, selection-size and canvas dialogs of the editor. Each works on the editor's view
// when confirmed, saving one undo snapshot for a change of the picture.

#include <QDialog>
#include <QSpinBox>

class QComboBox;
class QLabel;
class QPushButton;

#include <functional>
#include <optional>

namespace kvc {

class TImageView;
class TProgramSettings;

// A width or height field with its arrows. It holds every size the program makes (a scrolling
// capture reaches 32 767 pixels). What is typed is taken as it stands: an empty field is 0, and
// text that is no whole number in range is kept as invalid (shown as "?") for OK to report,
// instead of being quietly turned back into the last number.
class SizeField : public QSpinBox {
public:
    static constexpr int kInvalid = -1;
    static constexpr int kLargest = 65535;
    explicit SizeField(QWidget* parent);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
};

// The width and height fields with their standard-size list, shared by the dialogs.
class SizeFields {
public:
    SizeFields(QDialog* dialog, int top, bool withStandardSizes);
    SizeField* PixelWidth = nullptr;
    SizeField* PixelHeight = nullptr;
    QComboBox* StandardSize = nullptr;
    // Validates the fields (> 0, or >= 0 when zero is allowed), saying which one is invalid.
    bool valid(QWidget* dialog, bool zeroAllowed) const;
    // False, with the same messages, when a picture of `size` would be larger than the program
    // may hold.
    bool fitsInMemory(QWidget* dialog, const QSize& size) const;

private:
    // Says the field holds no valid size and gives it the focus; false.
    bool refuse(QWidget* dialog, SizeField* field) const;
};

class TResizeImage : public QDialog {
    Q_OBJECT
public:
    TResizeImage(TImageView& view, QWidget* parent = nullptr);
    SizeFields fields;
    void accept() override;

private:
    TImageView& view_;
    QSize original_;
    QString guard_; // the field driving the coupling, so the induced change does not return
};

class TSelectionSize : public QDialog {
    Q_OBJECT
public:
    TSelectionSize(TImageView& view, TProgramSettings& settings, QWidget* parent = nullptr);
    SizeFields fields;
    void accept() override;

private:
    TImageView& view_;
    TProgramSettings& settings_;
};

class TExpandCanvas : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Expand, CanvasSize };
    // `pickColour`: the screen colour picker in pick-only mode (the button beside the
    // background colour); may be empty.
    TExpandCanvas(TImageView& view, TProgramSettings& settings, Mode mode,
                  std::function<std::optional<QRgb>()> pickColour = {}, QWidget* parent = nullptr);
    SizeFields fields;
    QLabel* SizeLabel = nullptr;
    QPushButton* CanvasBK = nullptr;
    QPushButton* SpeedButton10 = nullptr; // picks the background colour on the screen
    QPushButton* anchors[9] = {};
    QColor colour() const { return colour_; }
    void setColour(const QColor& c);
    int anchor() const;
    void accept() override;

private:
    void updateSizeLabel();
    TImageView& view_;
    TProgramSettings& settings_;
    Mode mode_;
    QColor colour_;
};

} // namespace kvc
