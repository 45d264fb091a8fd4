#pragma once
// The drawing board: a maximised window in which text, pen strokes, lines and arrows,
// rectangles, ellipses, highlights and pictures are placed on a copy of the editor's picture
// and stay editable until OK draws them into it.

#include "editor/board/board_editor.h"
#include "editor/board/board_history.h"
#include "editor/board/board_settings.h"

#include <QDialog>

#include <array>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;

namespace kvc::board {

class BoardView;
class TTextOptionsWin;
struct TextStyle;
enum class StyleChange;

class TTextBoard : public QDialog {
    Q_OBJECT
public:
    // `settings`: the tool styles, read now and written back whenever the board closes.
    TTextBoard(const QImage& picture, TTextBoardSettings& settings, bool oldWindows,
               QWidget* parent = nullptr);
    ~TTextBoard() override;

    // After OK with at least one object: the picture with the objects drawn into it.
    bool changed() const { return changed_; }
    const QImage& result() const { return result_; }

    BoardEditor& editor() { return editor_; }
    BoardHistory& history() { return history_; }
    BoardView* view() const { return ImageEnV; }
    int visiblePage() const { return visiblePage_; }

    // Steps of the buttons and keys, also driven by the tests.
    void ChooseTool(Tool tool);
    void BntOKClick();
    void DeleteSelected();
    void StartTextEditing(int index);
    void EndTextEditing();
    bool editingText() const { return editing_ >= 0; }
    // Loads a picture file for the picture tool; false when it cannot be read.
    bool LoadPicture(const QString& path);
    // Opens the shadow dialog of `page`'s record.
    void ShadowSettingsClick(int page);
    // Ctrl+Z and Ctrl+Y (Ctrl+Shift+Z): the board's last step undone, or redone.
    void UndoStep();
    void RedoStep();

    std::array<QToolButton*, 10> ToolButtons{};
    QToolButton *BntDelete = nullptr, *BntOriginalSize = nullptr, *BntFit = nullptr;
    QStackedWidget* Pages = nullptr;
    QCheckBox* ChkAntialias = nullptr;
    QPushButton *BntOK = nullptr, *BntCancel = nullptr;
    QMenu* ObjectMenu = nullptr;
    QTextEdit* TextEditor = nullptr;
    TTextOptionsWin* TextOptions = nullptr;
    // Page controls by the settings property they show, for the tests.
    QWidget* control(const char* name) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    // The option pages, built from the tool table's pages.
    void BuildPages();
    void AddPageControl(int page, const PageControl& control, QHBoxLayout* row);
    void LoadControls();
    void ShowPage(int page);
    void ChoosePage();
    void ControlChanged(int page, bool shadowBox = false);
    void SelectionChanged();
    void ObjectCreated();
    void RefreshSelection();
    void PictureTool();
    void ApplyTextStyle(const TextStyle& style, StyleChange change);
    void ReadTextStyleAtCursor();
    // After an undo or a redo: the view, the selection's controls and the page as restored.
    void ShowRestoredBoard();

    TTextBoardSettings& stored_;
    TTextBoardSettings controls_;
    ShadowRecords records_{};
    BoardEditor editor_;
    BoardHistory history_{editor_};
    // Whether the box being edited was made just now: its text joins the step that made it.
    bool editingNewBox_ = false;
    BoardView* ImageEnV = nullptr;
    QButtonGroup* tools_ = nullptr;
    std::vector<std::function<void()>> loaders_; // fill each control from controls_
    std::map<QByteArray, QWidget*> controlsByName_;
    int visiblePage_ = -1;
    int editing_ = -1;
    bool loading_ = false;
    // The page whose shadow box was ticked: its new objects keep the usual offset and blur until
    // the shadow settings or a tool button set the page's own values again.
    int tickedShadowPage_ = -1;
    bool changed_ = false;
    QImage result_;
    // The format the picture came in: the result goes back in it, so a picture without
    // transparency never gains any on the board (whose view works premultiplied).
    QImage::Format sourceFormat_ = QImage::Format_RGB32;
};

} // namespace kvc::board
