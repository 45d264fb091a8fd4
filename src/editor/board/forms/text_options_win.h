#pragma once
// The floating text-style window of the drawing board: font, size, bold, italic, underline,
// alignment and colour of the text being edited. It stays on top and never takes the focus
// from the text for long: after each change the focus returns to the text.

#include "editor/board/board_object.h"
#include "editor/board/text_document.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QFontComboBox;
class QSpinBox;
class QToolButton;

namespace kvc::board {

struct TextStyle {
    QFont font;
    QColor colour = Qt::black;
    TextAlignment alignment = TextAlignment::Left;
};

class TTextOptionsWin : public QWidget {
    Q_OBJECT
public:
    explicit TTextOptionsWin(QWidget* parent = nullptr);

    // Shows the style of the text being edited, without applying anything.
    void ReadStyle(const TextStyle& style);
    TextStyle style() const;
    // What the font dialog opens on: the style's font, 8 points when the size box holds no number.
    QFont FontDialogPreset() const;
    // Called with the new style and what changed.
    std::function<void(const TextStyle&, StyleChange)> applied;
    std::function<void()> escape;    // Esc in the window ends the editing
    std::function<void()> focusBack; // gives the keyboard back to the text

    QFontComboBox* FontName = nullptr;
    QComboBox* FontSize = nullptr;
    QSpinBox* FontSizeUpDown = nullptr;
    QToolButton *BoldButton = nullptr, *ItalicButton = nullptr, *UnderlineButton = nullptr;
    QToolButton *LeftAlign = nullptr, *CenterAlign = nullptr, *RightAlign = nullptr,
                *JustifyAlign = nullptr;
    QToolButton *ColorSelect = nullptr, *BntFont = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Apply(StyleChange change);
    // The size in the size box when it is a whole number above 0.
    std::optional<int> TypedSize() const;
    void ShowColour();

    QColor colour_ = Qt::black;
    bool busy_ = false;
    bool typingSize_ = false;
    QElapsedTimer shownAt_;
};

} // namespace kvc::board
