#pragma once
// The editor window and its image frame: menus, button bar, image view and status bar.

#include "editor/board/board_settings.h"
#include "editor/editor_commands.h"
#include "editor/picture_output.h"
#include "image_view.h"

#include "base/capture_shape.h"
#include "base/prompts.h"
#include "base/settings/program_settings.h"
#include "imaging/codecs/codec.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHash>

#include <QPointer>
#include <QTimer>
#include <array>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

class QPrinter;

namespace kvc {

// What the program around an editor offers it: the caption and the edge effects, the screen
// colour picker and the program's own windows. A service not offered leaves its commands
// disabled (an editor without a panel around it, an editor of a test).
class EditorServices {
public:
    enum class Service { Caption, EdgeEffects, ScreenColour, Settings, Help, About };
    virtual ~EditorServices() = default;
    virtual bool offers(Service service) const = 0;
    // Asks for a caption and stamps it on the picture; false when cancelled.
    virtual bool StampCaption(QImage& picture) = 0;
    // The edge effects settings, then the effects on the picture, following the shape of the
    // capture shown (whose key colour they may change); false when none applies.
    virtual bool EdgeEffectsForEditor(QImage& picture, CaptureShapeState& shape) = 0;
    // The screen colour picker in pick-only mode; no value when nothing was picked.
    virtual std::optional<QRgb> PickScreenColour() = 0;
    virtual void OpenSettings() = 0;
    virtual void OpenHelp() = 0;
    virtual void OpenAbout() = 0;
};

// What an editor needs from the program around it.
struct EditorContext {
    TProgramSettings& settings;
    platform::Platform& platform;
    QRect panelMonitor;            // monitor showing the capture panel
    SettingsFolders folders = {};  // where the drawing board keeps its tool styles
    EditorServices* services = {}; // none: no service is offered
    Prompts* prompts = {};         // the editor's messages and questions; none: message boxes
};

// The prompts an editor given `context` speaks through.
inline Prompts& PromptsOf(const EditorContext& context) {
    return context.prompts ? *context.prompts : MessageBoxPrompts();
}

inline QString ModifiedQuestion() {
    return QCoreApplication::translate("kvc::TMainWin",
                                       "截圖已被修改，在編輯器關閉前你要儲存它嗎？");
}

class TimgFrame : public QWidget {
    Q_OBJECT
public:
    TimgFrame(EditorContext& context, QWidget* parent);
    ~TimgFrame() override;

    TImageView* ImageEn() const { return view_; }
    // The monitor that shows the editor, where its dialogs open.
    QRect EditorMonitor() const;
    QString CurrentFileName;
    bool OpenedFromFile = false;
    // The shape of the capture shown; none once a file is opened.
    CaptureShapeState CaptureShape;
    // A capture that could not be delivered: closing asks as for a changed picture until it is
    // saved.
    bool UndeliveredCapture = false;

    // Asks for a picture file and loads it; true when one was loaded. A file that cannot be
    // read is reported to the user.
    bool BntOpenClick();
    // Loads a picture file; false when it cannot be read (the view is left empty).
    bool LoadImageFile(const QString& path, const QByteArray& data = QByteArray());
    // Shows the Save As dialog and writes the picture; true only when a file was written.
    // `caller`: the capture panel when a capture is delivered, else none.
    bool BntSaveClick(QWidget* caller = nullptr);
    // Writes the selection's box (white outside its outline) to a file the user names.
    bool SaveSelectionAs();
    // Prints the picture through the print dialog; true when it was sent to a printer.
    bool BntPrintClick(QWidget* caller = nullptr);
    // The e-mail dialog for the picture (or its selection).
    void BntEmailClick();
    // The print dialog for the picture (or its selection) on `printer`; true when printed.
    bool PrintOn(QPrinter& printer, QWidget* caller = nullptr);
    // Copies the selection (its box, white outside the outline), or the whole picture, to the
    // clipboard.
    void CopyToClipboard();
    // The commands on the picture; each saves one undo snapshot before it changes anything.
    void BntCropClick();
    void CutToClipboard();
    // `tell`: say so when the clipboard holds no picture.
    void PasteFromClipboard(bool tell);
    void DeleteSelection();
    void InvertSelection();
    void ApplyBackgroundTransparency();
    // Opens the drawing board on a copy of the picture; its result, if any, replaces the
    // picture as one undo step.
    void DrawClick();
    // Asks for a caption and stamps it on the picture as one undo step.
    void CaptionClick();
    // The edge effects on the picture as one undo step.
    void EdgeClick();
    // One of the colour or sharpness dialogs on the picture or its selection; its result is one
    // undo step.
    template <typename Dialog> void RunAdjustment();
    // Runs one of the editor's modal dialogs under the editor's modal-dialog protocol.
    void RunModal(const std::function<void()>& dialog);
    // The drawing board's tool styles: read from their file when the board first opens, written
    // back when the frame goes.
    TTextBoardSettings& BoardSettings();
    // The picture replaced by `picture` after an undo snapshot; the selection stays when asked
    // and the size is unchanged.
    void ChangeImage(const QImage& picture, bool keepSelection = false);
    // `change` applied to the selected pixels, or to all without a selection.
    void ChangeSelectedPixels(void (*change)(QImage&, const QImage&));
    // Whether the picture is the shaped capture it came from, at its size.
    bool IsShapedCapture() const;
    // One of the size dialogs over a picture that is not empty, centred on the editor's monitor.
    template <typename Dialog, typename... Args> void RunSizeDialog(Args&&... args);
    void UpdateStatusBar();
    // A line in the status bar about the picture (a capture cut at its size limit).
    void ShowNotice(const QString& text);
    void ApplySelectMode();
    QAction* action(EditorCommand command) const { return actions_[size_t(command)]; }
    // Whether the program gave the editor what the command needs (a caption, the settings).
    bool Available(EditorCommand command) const;
    void Run(EditorCommand command);

Q_SIGNALS:
    void closeRequested();
    void titleChanged(const QString& fileName);

private:
    void buildCommands();
    void buildMenus();
    void buildButtonBar();
    void refreshStates();
    static bool ClipboardHasPicture();
    // The menu's crop and paste items follow the picture's state while it is open.
    void followStatesWhileOpen(QMenu* menu);
    // The selection's box with white outside its outline, or the whole picture.
    QImage SelectionOrPicture() const;
    void showContextMenu(const QPoint& global, bool onSelection);
    // Where the print window opens: over `caller` (the capture panel) with a taskbar button of
    // its own, else over the editor.
    PrintPlacement PrintPlacementFor(QWidget* caller);

    EditorContext& context_;
    TImageView* view_;
    QToolBar* bar_ = nullptr;
    QToolButton* selectModeButton_ = nullptr;
    QLabel* status_[3] = {};
    QLabel* notice_ = nullptr; // what the user should know about this capture
    QMenu* imageMenu_ = nullptr;
    QMenu* selectionMenu_ = nullptr;
    std::array<QAction*, size_t(EditorCommand::Count)> actions_{};
    QTimer CheckerTimer;
    std::unique_ptr<TTextBoardSettings> boardSettings_;
};

class TMainWin : public QDialog {
    Q_OBJECT
public:
    explicit TMainWin(EditorContext& context, QWidget* parent = nullptr);
    ~TMainWin() override;

    TimgFrame* ImageFrame() const { return frame_; }
    // Puts a captured picture into the editor with its resolution; `notice` goes into the
    // status bar.
    void LoadCapture(const QImage& image, int dpi, const QString& notice = {},
                     const CaptureShapeState& shape = {});
    // Shows the editor and returns when it has closed. Other windows of the program stay
    // usable meanwhile (the tray menu shows its commands disabled while the program is busy),
    // so the editor is not application-modal.
    void ShowAndWait();
    bool ModalDialogActive = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();
    void BringModalDialogForward();
    void storeGeometry();

    EditorContext& context_;
    TimgFrame* frame_;
    bool closing_ = false;
    // Started when the editor is activated under one of its dialogs (a click on its taskbar
    // button): the dialog comes back in front of it.
    QTimer SetForegroundTimer;
};

} // namespace kvc
