/*
 * Builds the editor window. TimgFrame makes one QAction per entry of kEditorCommands, reached
 * through action(). The menu bar, the button bar, the two context menus and the shortcuts all
 * share these actions, and every action runs through Run, which sends it to the view or to one of
 * the handlers here. Picture changes go through ChangeImage or PasteFromClipboard, which save the
 * current picture to the undo stack before replacing it. refreshStates keeps the enabled states
 * current, on view signals and on a half-second timer. Dialogs run inside RunModal, which sets
 * TMainWin's ModalDialogActive. TMainWin uses that flag to raise the dialog when the editor is
 * activated. TMainWin itself holds the frame, places the window, asks about unsaved work on close
 * and stores its geometry.
 */
#include "main_win.h"

#include "editor_art.h"
#include "picture_output.h"

#include "base/custom_cursors.h"
#include "base/file_dialogs.h"
#include "base/ui_helpers.h"
#include "board/forms/text_board.h"
#include "effects/forms/adjust_color.h"

#include "editor_layout.h"

#include "base/colour.h"
#include "base/system_helpers.h"
#include "base/texts.h"
#include "forms/email_window.h"
#include "forms/size_dialogs.h"
#include "imaging/image_io.h"
#include "imaging/ops.h"
#include "platform/file_names.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvc {
namespace {} // namespace

// ============================================================== TimgFrame

TimgFrame::TimgFrame(EditorContext& context, QWidget* parent)
    : QWidget(parent), context_(context), view_(new TImageView(this)) {
    // No margins or spacing, so the button bar, view and status bar sit flush with each other and
    // with the window.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_->setBackground(ColorToQColor(context.settings.EditorBackgroundColor));
    view_->wheelZooms = context.settings.MouseWheelZoom;
    // The actions must exist before buildMenus and buildButtonBar, which look them up with
    // action().
    buildCommands();
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    bar_ = new QToolBar(this);
    bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(bar_);
    layout->addWidget(view_, 1);
    auto* status = new QStatusBar(this);
    // Three fixed-width labels, filled by UpdateStatusBar: picture size, zoom and selection box.
    // The notice label after them takes the remaining width.
    const int widths[3] = {110, 90, 120};
    for (int i = 0; i < 3; ++i) {
        status_[i] = new QLabel(status);
        status_[i]->setAlignment(Qt::AlignCenter);
        status_[i]->setMinimumWidth(widths[i]);
        status->addWidget(status_[i]);
    }
    notice_ = new QLabel(status);
    notice_->setObjectName(QStringLiteral("Notice"));
    status->addWidget(notice_, 1);
    layout->addWidget(status);
    buildMenus();
    // Only the frame's direct child menus go on the menu bar, in creation order. The two context
    // menus are also the frame's children and are skipped. The rotation, select-mode and zoom
    // menus have other parents.
    for (QMenu* m : findChildren<QMenu*>())
        if (m->parent() == this && m != imageMenu_ && m != selectionMenu_)
            menuBar->addMenu(m);
    buildButtonBar();

    // An out-of-range stored mode falls back to 1, the rectangle mode.
    if (context.settings.SelectMode < 0 || context.settings.SelectMode > 3)
        context.settings.SelectMode = 1;
    ApplySelectMode();

    connect(view_, &TImageView::viewChanged, this, &TimgFrame::UpdateStatusBar);
    connect(view_, &TImageView::imageChanged, this, &TimgFrame::UpdateStatusBar);
    connect(view_, &TImageView::selectionChanged, this, &TimgFrame::refreshStates);
    connect(view_, &TImageView::contextMenuAt, this, &TimgFrame::showContextMenu);
    connect(view_, &TImageView::doubleClickedInSelection, this, &TimgFrame::BntCropClick);
    // Re-evaluates every enabled state twice a second, besides the updates made on view and
    // clipboard signals.
    CheckerTimer.setInterval(500);
    connect(&CheckerTimer, &QTimer::timeout, this, &TimgFrame::refreshStates);
    CheckerTimer.start();

    // On small monitors the least used buttons make room.
    const EditorButtons room = EditorButtonsFor(context.panelMonitor.width());
    // These two buttons are hidden on narrow panel monitors. Their actions stay in the menus.
    action(EditorCommand::BntResize)->setVisible(room.resize);
    action(EditorCommand::BntText)->setVisible(room.caption);
    refreshStates();
}

void TimgFrame::buildCommands() {
    for (const EditorCommandInfo& info : kEditorCommands) {
        // Captions are translated under the fixed context "kvc::TimgFrame", whatever the caller.
        auto* a = new QAction(QCoreApplication::translate("kvc::TimgFrame", info.caption), this);
        a->setObjectName(QString::fromLatin1(info.name));
        if (info.key) {
            a->setShortcut(QKeySequence(info.key));
            // The shortcut works anywhere in the editor window, not only while the view has focus.
            a->setShortcutContext(Qt::WindowShortcut);
        }
        if (Available(info.command))
            connect(a, &QAction::triggered, this, [this, c = info.command] { Run(c); });
        else
            a->setEnabled(false); // the program gave the editor no such service
        // actions_ is indexed by the command's value, so action(c) finds the action for any
        // command.
        actions_[size_t(info.command)] = a;
    }
    QFont bold = action(EditorCommand::BntDraw)->font();
    bold.setBold(true);
    action(EditorCommand::BntDraw)->setFont(bold);
    // Their shortcuts work with the context menu closed too.
    addAction(action(EditorCommand::PopExpandCanvas));
    addAction(action(EditorCommand::PopText));
    for (EditorCommand m : {EditorCommand::SelectMode0, EditorCommand::SelectMode1,
                            EditorCommand::SelectMode2, EditorCommand::SelectMode3})
        action(m)->setCheckable(true);
    // The button bar's paste follows the clipboard's own signal.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TimgFrame::refreshStates);
}

bool TimgFrame::Available(EditorCommand c) const {
    using Service = EditorServices::Service;
    // Without a services object, every optional command is unavailable.
    const auto offered = [this](Service s) {
        return context_.services && context_.services->offers(s);
    };
    switch (c) {
    case EditorCommand::Caption:
    case EditorCommand::BntText:
    case EditorCommand::PopText:
        return offered(Service::Caption);
    case EditorCommand::Edge:
    case EditorCommand::BntEdge:
        return offered(Service::EdgeEffects);
    case EditorCommand::Settings:
        return offered(Service::Settings);
    case EditorCommand::Help:
        return offered(Service::Help);
    case EditorCommand::About:
        return offered(Service::About);
    default:
        return true;
    }
}

void TimgFrame::Run(EditorCommand c) {
    TImageView* v = view_;
    const auto canvas = [this](TExpandCanvas::Mode mode) {
        std::function<std::optional<QRgb>()> pick;
        // The colour-picker button is given a picker only when the screen-colour service is
        // offered. Otherwise the function stays empty.
        if (context_.services && context_.services->offers(EditorServices::Service::ScreenColour))
            pick = [services = context_.services] { return services->PickScreenColour(); };
        RunSizeDialog<TExpandCanvas>(context_.settings, mode, pick);
    };
    // Fixed zooms keep the view centre, through setZoom's default.
    const auto zoomTo = [v](int percent) { v->setZoom(percent); };
    const auto selectMode = [this](int m) {
        context_.settings.SelectMode = m;
        ApplySelectMode();
    };
    switch (c) {
    case EditorCommand::Open:
        return RunModal([this] { BntOpenClick(); });
    case EditorCommand::SaveAs:
        return RunModal([this] { BntSaveClick(); });
    case EditorCommand::SaveSelectionAs:
        // Keys queued behind Alt+S (a held key repeating) would land in the save dialog.
        FlushKeyboardMessages();
        return RunModal([this] { SaveSelectionAs(); });
    case EditorCommand::PopSaveSelectionAs:
        return RunModal([this] { SaveSelectionAs(); });
    case EditorCommand::Email:
        return BntEmailClick();
    case EditorCommand::Print:
        BntPrintClick();
        return;
    case EditorCommand::Close:
        Q_EMIT closeRequested();
        return;
    case EditorCommand::Undo:
        return v->Undo();
    case EditorCommand::Redo:
        return v->Redo();
    case EditorCommand::SelectAll:
        return v->selectAll();
    case EditorCommand::SelectNone:
    case EditorCommand::PopSelectNone:
        return v->selectNone();
    case EditorCommand::SelectionSize:
        return RunSizeDialog<TSelectionSize>(context_.settings);
    case EditorCommand::InvertSelection:
        return InvertSelection();
    case EditorCommand::ZoomToSelection:
        return v->ZoomToSelection();
    case EditorCommand::Crop:
    case EditorCommand::BntCrop:
        return BntCropClick();
    case EditorCommand::Cut:
    case EditorCommand::BntCut:
        return CutToClipboard();
    case EditorCommand::Copy:
        return CopyToClipboard();
    // The Edit menu's item and the shortcut paste quietly; the button and the context menus
    // say when the clipboard holds no picture.
    case EditorCommand::Paste:
    case EditorCommand::BntPaste:
        return PasteFromClipboard(true);
    case EditorCommand::PasteQuiet:
        return PasteFromClipboard(false);
    case EditorCommand::Delete:
        return DeleteSelection();
    case EditorCommand::RotateLeft:
        return ChangeImage(imaging::RotateLeft(v->image()));
    case EditorCommand::RotateRight:
        return ChangeImage(imaging::RotateRight(v->image()));
    case EditorCommand::FlipHorizontally:
        return ChangeImage(imaging::FlipHorizontally(v->image()));
    case EditorCommand::FlipVertically:
        return ChangeImage(imaging::FlipVertically(v->image()));
    case EditorCommand::Resize:
    case EditorCommand::BntResize:
        return RunSizeDialog<TResizeImage>();
    case EditorCommand::CanvasSize:
        return canvas(TExpandCanvas::Mode::CanvasSize);
    case EditorCommand::ExpandCanvas:
    case EditorCommand::PopExpandCanvas:
        return canvas(TExpandCanvas::Mode::Expand);
    case EditorCommand::BCG:
        return RunAdjustment<TAdjustColorBCG>();
    case EditorCommand::HSL:
        return RunAdjustment<TAdjustColorHSL>();
    case EditorCommand::RGB:
        return RunAdjustment<TAdjustColorRGB>();
    case EditorCommand::SharpenBlur:
        return RunAdjustment<TSharpenBlur>();
    case EditorCommand::Transparency:
        return ApplyBackgroundTransparency();
    case EditorCommand::Draw:
    case EditorCommand::BntDraw:
        return DrawClick();
    case EditorCommand::Caption:
    case EditorCommand::BntText:
    case EditorCommand::PopText:
        return CaptionClick();
    case EditorCommand::Edge:
    case EditorCommand::BntEdge:
        return EdgeClick();
    case EditorCommand::Gray:
        return ChangeSelectedPixels(imaging::GreyScale);
    case EditorCommand::Sepia: {
        QImage picture = v->image();
        // Sepia changes the selection's bounding box. Gray and Negative change only the pixels
        // inside the selection's mask, through ChangeSelectedPixels.
        imaging::ApplySepia(picture, v->selectionBox());
        return ChangeImage(picture, true);
    }
    case EditorCommand::Negative:
        return ChangeSelectedPixels(imaging::Negative);
    case EditorCommand::ZoomIn:
        return v->ZoomIn();
    case EditorCommand::ZoomOut:
        return v->ZoomOut();
    case EditorCommand::ActualSize:
        return v->ActualSize();
    case EditorCommand::FitToWindow:
        // Fit to window uses the fill-window zoom, whereas the 0, Space and * keys in the view use
        // the best-fit zoom.
        return v->setZoom(v->FillWindowZoom(), false);
    case EditorCommand::Zoom100:
        return zoomTo(100);
    case EditorCommand::Zoom200:
        return zoomTo(200);
    case EditorCommand::Zoom300:
        return zoomTo(300);
    case EditorCommand::Zoom400:
        return zoomTo(400);
    case EditorCommand::Zoom500:
        return zoomTo(500);
    case EditorCommand::Zoom600:
        return zoomTo(600);
    case EditorCommand::Zoom700:
        return zoomTo(700);
    case EditorCommand::Zoom800:
        return zoomTo(800);
    case EditorCommand::Zoom900:
        return zoomTo(900);
    case EditorCommand::SelectMode0:
        return selectMode(0);
    case EditorCommand::SelectMode1:
        return selectMode(1);
    case EditorCommand::SelectMode2:
        return selectMode(2);
    case EditorCommand::SelectMode3:
        return selectMode(3);
    // The program's own windows, under the modal-dialog protocol.
    case EditorCommand::Settings:
        // These three commands are disabled by Available unless the service is offered, so
        // context_.services is set whenever they run.
        return RunModal([this] { context_.services->OpenSettings(); });
    case EditorCommand::Help:
        return RunModal([this] { context_.services->OpenHelp(); });
    case EditorCommand::About:
        return RunModal([this] { context_.services->OpenAbout(); });
    case EditorCommand::Count:
        return;
    }
}

bool TimgFrame::BntOpenClick() {
    // Opens in the automatic output folder when that is an existing folder, and otherwise in the
    // last save folder.
    const QString start = QFileInfo(context_.settings.AutoOutputFolder).isDir()
                              ? context_.settings.AutoOutputFolder
                              : context_.settings.lastSaveAsPath;
    const QString path =
        AskFileToOpen(this, tr("開啟"), start,
                      imaging::PictureOpenFilters(tr("所有格式")).join(QStringLiteral(";;")));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    if (LoadImageFile(path))
        return true;
    PromptsOf(context_).tell(Prompts::Kind::Information, this, texts::UnrecognisedFormat(),
                             texts::EditorTitle());
    return false;
}

template <typename Dialog, typename... Args> void TimgFrame::RunSizeDialog(Args&&... args) {
    // isEmptyImage is true for a null picture and for one of at most 1×1 pixel.
    if (view_->isEmptyImage())
        return;
    // The dialog gets the view, then any extra arguments, then this frame as its parent. The extra
    // arguments must match the dialog constructor's parameters between the view and the parent.
    Dialog dialog(*view_, std::forward<Args>(args)..., this);
    CentreOnMonitor(&dialog, EditorMonitor());
    RunModal([&] { dialog.exec(); });
    // The dialog may have changed the picture, the selection or the undo stack.
    refreshStates();
}

namespace {

// A menu's entries: a command, a separator, or the rotation submenu.
struct MenuEntry {
    enum class Kind { Command, Separator, Rotation } kind;
    EditorCommand command = EditorCommand::Count;
    // Implicit, so a menu's list can mix plain commands with kSeparator and kRotation.
    MenuEntry(EditorCommand c) : kind(Kind::Command), command(c) {} // NOLINT: a list of commands
    explicit MenuEntry(Kind k) : kind(k) {}
};
const MenuEntry kSeparator{MenuEntry::Kind::Separator};
const MenuEntry kRotation{MenuEntry::Kind::Rotation};

} // namespace

void TimgFrame::buildMenus() {
    using C = EditorCommand;
    auto menu = [this](const QString& title, const std::vector<MenuEntry>& entries,
                       QWidget* parent) {
        auto* m = new QMenu(title, parent);
        for (const MenuEntry& e : entries) {
            if (e.kind == MenuEntry::Kind::Separator) {
                m->addSeparator();
            } else if (e.kind == MenuEntry::Kind::Rotation) {
                // The submenu holds the same four actions, so their states and shortcuts are
                // shared with every other place they appear.
                QMenu* rotate = m->addMenu(tr("旋轉"));
                for (C r : {C::RotateLeft, C::RotateRight, C::FlipHorizontally, C::FlipVertically})
                    rotate->addAction(action(r));
            } else {
                m->addAction(action(e.command));
            }
        }
        return m;
    };
    menu(tr("檔案"),
         {C::Open, C::SaveAs, C::SaveSelectionAs, C::Email, C::Print, kSeparator, C::Close}, this);
    QMenu* edit = menu(tr("編輯"),
                       {C::Undo,
                        C::Redo,
                        kSeparator,
                        C::SelectAll,
                        C::SelectNone,
                        C::SelectionSize,
                        C::InvertSelection,
                        kSeparator,
                        C::Crop,
                        C::Cut,
                        C::Copy,
                        C::PasteQuiet,
                        C::Delete,
                        kSeparator,
                        kRotation,
                        C::Resize,
                        C::CanvasSize,
                        C::ExpandCanvas,
                        kSeparator,
                        C::BCG,
                        C::HSL,
                        C::RGB,
                        C::SharpenBlur,
                        C::Transparency},
                       this);
    menu(tr("繪畫"), {C::Draw, C::Caption}, this);
    menu(tr("效果"), {C::Edge, C::Gray, C::Sepia, C::Negative}, this);
    menu(tr("檢視"),
         {C::ZoomIn, C::ZoomOut, kSeparator, C::ActualSize, C::FitToWindow, kSeparator, C::Zoom100,
          C::Zoom200, C::Zoom300, C::Zoom400, C::Zoom500, C::Zoom600, C::Zoom700, C::Zoom800,
          C::Zoom900},
         this);
    menu(tr("設定"), {C::Settings}, this);
    menu(tr("幫助"), {C::Help, kSeparator, C::About}, this);
    // The context menus are built without a parent and then become popups of the frame.
    // showContextMenu opens them at the pointer, and the constructor's check keeps them off the
    // menu bar.
    imageMenu_ = menu(QString(),
                      {C::Open,
                       C::SaveAs,
                       C::PopSaveSelectionAs,
                       C::Email,
                       C::Print,
                       kSeparator,
                       C::Crop,
                       C::Cut,
                       C::Copy,
                       C::Paste,
                       C::Delete,
                       kSeparator,
                       kRotation,
                       C::Resize,
                       C::CanvasSize,
                       C::PopExpandCanvas,
                       C::PopText,
                       kSeparator,
                       C::BCG,
                       C::HSL,
                       C::RGB,
                       C::SharpenBlur,
                       kSeparator,
                       C::Gray,
                       C::Sepia,
                       C::Negative},
                      nullptr);
    imageMenu_->setParent(this, Qt::Popup);
    selectionMenu_ = menu(QString(),
                          {C::PopSaveSelectionAs, C::Print, kSeparator, C::ZoomToSelection,
                           C::PopSelectNone, C::SelectionSize, C::InvertSelection, kSeparator,
                           C::Crop, C::Cut, C::Copy, C::Paste, C::Delete},
                          nullptr);
    selectionMenu_->setParent(this, Qt::Popup);
    // The other menus hold neither Crop nor Paste, so only these three switch those items while
    // open.
    for (QMenu* m : {edit, imageMenu_, selectionMenu_})
        followStatesWhileOpen(m);
}

void TimgFrame::buildButtonBar() {
    // Large icons above the captions; the menus keep their text only.
    bar_->setIconSize(QSize(24, 24));
    // The bar gets the same action as the menus, so a button shares its menu item's enabled state
    // and shortcut. Icons are shown on the bar only.
    const auto button = [this](EditorCommand command, EditorIcon icon) {
        QAction* a = action(command);
        a->setIcon(MakeEditorIcon(icon));
        a->setIconVisibleInMenu(false);
        bar_->addAction(a);
    };
    button(EditorCommand::Open, EditorIcon::Open);
    button(EditorCommand::SaveAs, EditorIcon::SaveAs);
    selectModeButton_ = new QToolButton(bar_);
    selectModeButton_->setPopupMode(QToolButton::InstantPopup);
    selectModeButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    selectModeButton_->setIcon(MakeEditorIcon(EditorIcon::SelectMode));
    auto* modes = new QMenu(selectModeButton_);
    for (EditorCommand m : {EditorCommand::SelectMode0, EditorCommand::SelectMode1,
                            EditorCommand::SelectMode2, EditorCommand::SelectMode3})
        modes->addAction(action(m));
    selectModeButton_->setMenu(modes);
    bar_->addWidget(selectModeButton_);
    auto* zoomIn = bar_->addAction(MakeEditorIcon(EditorIcon::ZoomIn), tr("拉近"));
    // The bar's zoom buttons are separate actions wired straight to the view, not EditorCommand
    // actions.
    connect(zoomIn, &QAction::triggered, view_, &TImageView::ZoomIn);
    auto* zoomOut = bar_->addAction(MakeEditorIcon(EditorIcon::ZoomOut), tr("拉遠"));
    connect(zoomOut, &QAction::triggered, view_, &TImageView::ZoomOut);
    auto* zoomTo = new QToolButton(bar_);
    zoomTo->setText(tr("縮放至"));
    zoomTo->setIcon(MakeEditorIcon(EditorIcon::ZoomTo));
    zoomTo->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    zoomTo->setPopupMode(QToolButton::InstantPopup);
    auto* zooms = new QMenu(zoomTo);
    zooms->addAction(action(EditorCommand::ActualSize));
    zooms->addAction(action(EditorCommand::FitToWindow));
    zooms->addSeparator();
    for (int z = 0; z < 9; ++z)
        zooms->addAction(action(EditorCommand(int(EditorCommand::Zoom100) + z)));
    zoomTo->setMenu(zooms);
    bar_->addWidget(zoomTo);
    bar_->addSeparator();
    button(EditorCommand::BntCrop, EditorIcon::Crop);
    button(EditorCommand::BntCut, EditorIcon::Cut);
    button(EditorCommand::Copy, EditorIcon::Copy);
    button(EditorCommand::BntPaste, EditorIcon::Paste);
    bar_->addSeparator();
    button(EditorCommand::BntDraw, EditorIcon::Draw);
    button(EditorCommand::BntText, EditorIcon::Caption);
    button(EditorCommand::BntEdge, EditorIcon::Edge);
    button(EditorCommand::BntResize, EditorIcon::Resize);
    bar_->addSeparator();
    button(EditorCommand::Email, EditorIcon::Email);
    button(EditorCommand::Print, EditorIcon::Print);
    bar_->addSeparator();
    button(EditorCommand::Close, EditorIcon::Close);
}

void TimgFrame::ApplySelectMode() {
    const int m = context_.settings.SelectMode;
    view_->setSelectMode(static_cast<SelectMode>(m));
    const auto modeCommand = [](int i) {
        // The index is clamped to 0..3, so an unchecked value still names one of the four mode
        // actions.
        return EditorCommand(int(EditorCommand::SelectMode0) + std::clamp(i, 0, 3));
    };
    for (int i = 0; i < 4; ++i)
        action(modeCommand(i))->setChecked(i == m);
    // The button exists only once buildButtonBar has run.
    if (selectModeButton_)
        selectModeButton_->setText(action(modeCommand(m))->text());
}

void TimgFrame::refreshStates() {
    using C = EditorCommand;
    auto set = [this](EditorCommand command, bool on) {
        QAction* a = action(command);
        // setEnabled is called only on a real change, since this runs on the timer as well.
        if (a->isEnabled() != on)
            a->setEnabled(on);
    };
    set(C::Undo, view_->undo().CanUndo());
    set(C::Redo, view_->undo().CanRedo());
    const bool selected = view_->hasSelection();
    for (C command : {C::SelectNone, C::PopSelectNone, C::InvertSelection, C::Cut, C::Delete,
                      C::SaveSelectionAs, C::PopSaveSelectionAs, C::ZoomToSelection})
        set(command, selected);
    set(C::Transparency, IsShapedCapture());
    set(C::BntCrop, selected);
    set(C::BntCut, selected);
    set(C::BntPaste, ClipboardHasPicture());
    UpdateStatusBar();
}

bool TimgFrame::ClipboardHasPicture() {
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    // A null mimeData counts as no picture.
    return clip && clip->hasImage();
}

void TimgFrame::followStatesWhileOpen(QMenu* menu) {
    // Crop and paste in a menu show whether they can act; their keys stay live when the menu
    // is closed, so that X without a selection says why nothing was cropped.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        action(EditorCommand::Crop)->setEnabled(view_->hasSelection());
        for (EditorCommand c : {EditorCommand::Paste, EditorCommand::PasteQuiet})
            action(c)->setEnabled(ClipboardHasPicture());
    });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        for (EditorCommand c :
             {EditorCommand::Crop, EditorCommand::Paste, EditorCommand::PasteQuiet})
            action(c)->setEnabled(true);
    });
}

void TimgFrame::UpdateStatusBar() {
    status_[0]->setText(SizeStatusText(view_->image().size()));
    status_[1]->setText(ZoomStatusText(view_->zoom()));
    status_[2]->setText(SelectionStatusText(view_->selectionBox()));
}

void TimgFrame::ShowNotice(const QString& text) {
    notice_->setText(text);
}

void TimgFrame::showContextMenu(const QPoint& global, bool onSelection) {
    (onSelection ? selectionMenu_ : imageMenu_)->popup(global);
}

namespace {

// The folder a file lives in: for a file reached through the program's own link (its name is not
// UTF-8), the folder of the file the link leads to.
QString FolderOfFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absolutePath();
    // A symbolic link counts as the program's own only when the alias root is set and the path
    // lies under it. Any other link keeps the folder the link itself is in.
    const QString aliases = QString::fromStdString(platform::AliasRoot()) + QLatin1Char('/');
    return aliases.size() > 1 && path.startsWith(aliases)
               ? QFileInfo(info.symLinkTarget()).absolutePath()
               : info.absolutePath();
}

} // namespace

bool TimgFrame::LoadImageFile(const QString& path, const QByteArray& data) {
    QByteArray bytes = data;
    // Bytes passed in are used as they are. Only an empty array makes the file be read from disk.
    if (bytes.isEmpty())
        bytes = imaging::ReadPictureFile(path);
    const QImage image = imaging::ReadImage(bytes, imaging::ExtensionOf(path));
    // A file that cannot be read changes nothing: the picture being edited, its undo history,
    // its name and the title stay as they were (the caller says why).
    if (image.isNull())
        return false;
    CurrentFileName = path;
    view_->setImage(image);
    // A newly loaded picture is shown at 100 %, without keeping the old centre.
    view_->setZoom(100, false);
    if (image.dotsPerMeterX() > 0)
        view_->setDpi(int(image.dotsPerMeterX() * 0.0254 + 0.5));
    // The picture's folder, with a trailing separator, becomes the next starting folder for Save
    // As and Open.
    context_.settings.lastSaveAsPath = IncludeBackslash(FolderOfFile(path));
    OpenedFromFile = true;
    // The undo history of the old picture cannot apply to the new one. The capture shape is reset,
    // so Transparency is disabled.
    view_->undo().Clear();
    CaptureShape = {};
    Q_EMIT titleChanged(QFileInfo(path).fileName());
    return true;
}

bool TimgFrame::BntSaveClick(QWidget* caller) {
    // A caller from outside the editor parents its prompts and is told apart below, where an
    // auto-close happens only when the save was started inside the editor.
    QWidget* parent = caller ? caller : this;
    if (view_->isEmptyImage()) {
        PromptsOf(context_).tell(Prompts::Kind::Information, parent, EmptyImageMessage(),
                                 texts::EditorTitle());
        return false;
    }
    const QString path =
        SavePictureAs(parent, view_->image(),
                      {tr("另存為"), CurrentFileName, false, view_->dpi(), &PromptsOf(context_)},
                      context_.settings);
    if (path.isEmpty())
        return false;
    // The view shows what the file holds, lossy coding included (not for PDF).
    const QString ext = imaging::ExtensionOf(path);
    if (ext != QLatin1String(".pdf")) {
        const QImage written = imaging::ReadImage(imaging::ReadPictureFile(path), ext);
        if (!written.isNull())
            view_->setImage(written);
    }
    // After a successful save the undo history is cleared, and the capture no longer counts as
    // undelivered, so closing does not ask again.
    CurrentFileName = path;
    view_->undo().Clear();
    UndeliveredCapture = false;
    Q_EMIT titleChanged(QFileInfo(path).fileName());
    refreshStates();
    // Auto-close applies only to captures, never to pictures opened from a file, and only when the
    // editor itself started the save.
    if (isVisible() && !caller && context_.settings.AutoCloseEditor && !OpenedFromFile)
        Q_EMIT closeRequested();
    return true;
}

bool TimgFrame::SaveSelectionAs() {
    if (!view_->hasSelection())
        return false;
    // The selection's box is cut out, with the shape's mask applied.
    QImage part =
        imaging::CopySelection(view_->image(), view_->selectionBox(),
                               imaging::SelectionMask(view_->selection(), view_->image().size()));
    const SavePlan plan = PlanSaveAs(
        this, part, {tr("選定另存為"), CurrentFileName, true, view_->dpi()}, context_.settings);
    if (plan.path.isEmpty())
        return false;
    return WritePlannedPicture(part, plan, this, context_.settings, PromptsOf(context_));
}

bool TimgFrame::BntPrintClick(QWidget* caller) {
    if (view_->isEmptyImage())
        return false;
    bool printed = false;
    RunModal([&] {
        printed = PrintPicture(SelectionOrPicture(), view_->dpi(), PrintPlacementFor(caller),
                               context_.settings);
    });
    return printed;
}

PrintPlacement TimgFrame::PrintPlacementFor(QWidget* caller) {
    // A caller from outside the editor becomes the parent, and the placement is told it is
    // external.
    return {caller ? caller : this, caller != nullptr, EditorMonitor(), &PromptsOf(context_)};
}

QRect TimgFrame::EditorMonitor() const {
    // The monitor under the middle of the editor window, used to centre the dialogs.
    const QPoint c = window()->frameGeometry().center();
    return MonitorRectAt(context_.platform.desktop->monitors(), c.x(), c.y());
}

void TimgFrame::BntEmailClick() {
    if (view_->isEmptyImage())
        return;
    // The selection's bounding box, or the whole picture.
    const QImage picture =
        view_->hasSelection() ? view_->image().copy(view_->selectionBox()) : view_->image();
    RunModal([&] {
        TEmailWindow dialog(context_.settings, picture, view_->dpi(),
                            context_.folders.settingsFolder, *context_.platform.shell, this);
        CentreOnMonitor(&dialog, EditorMonitor());
        dialog.exec();
    });
}

QImage TimgFrame::SelectionOrPicture() const {
    return view_->hasSelection()
               ? imaging::CopySelection(
                     view_->image(), view_->selectionBox(),
                     imaging::SelectionMask(view_->selection(), view_->image().size()))
               : view_->image();
}

bool TimgFrame::PrintOn(QPrinter& printer, QWidget* caller) {
    // The selection prints alone, white outside its outline.
    bool printed = false;
    RunModal([&] {
        printed = PrintPictureOn(printer, SelectionOrPicture(), view_->dpi(),
                                 PrintPlacementFor(caller), context_.settings);
    });
    return printed;
}

void TimgFrame::CopyToClipboard() {
    if (view_->isEmptyImage())
        return;
    // Copies the selection, masked, or else the whole picture.
    CopyPictureToClipboard(SelectionOrPicture());
    // The clipboard now holds a picture, so Paste becomes available.
    refreshStates();
}

TimgFrame::~TimgFrame() {
    // Board styles are saved only when they were loaded during this session, and only when there
    // is a settings folder to write them to.
    if (boardSettings_ && !context_.folders.settingsFolder.isEmpty())
        SaveBoardSettings(*boardSettings_, context_.folders); // a failure loses only the styles
}

TTextBoardSettings& TimgFrame::BoardSettings() {
    // Loaded on first use, so an editor that never opens the board never reads its settings.
    if (!boardSettings_)
        boardSettings_ = std::make_unique<TTextBoardSettings>(LoadBoardSettings(context_.folders));
    return *boardSettings_;
}

void TimgFrame::RunModal(const std::function<void()>& dialog) {
    // The editor is marked while one of its dialogs is up; the program's pointers are set
    // again afterwards, as a dialog may have changed them.
    auto* editor = qobject_cast<TMainWin*>(window());
    if (editor)
        editor->ModalDialogActive = true;
    dialog();
    if (editor)
        editor->ModalDialogActive = false;
    // Custom cursors are reloaded after each dialog.
    LoadCustomCursors();
}

void TimgFrame::DrawClick() {
    if (view_->isEmptyImage())
        return;
    board::TTextBoard board(view_->image(), BoardSettings(), IsOldWindows(), this);
    RunModal([&] { board.exec(); });
    if (board.changed())
        ChangeImage(board.result(), true);
}

void TimgFrame::CaptionClick() {
    if (view_->isEmptyImage())
        return;
    QImage picture = view_->image();
    bool stamped = false;
    // The service stamps the copy in place. Nothing changes unless it reports a stamp.
    RunModal([&] { stamped = context_.services->StampCaption(picture); });
    if (stamped)
        ChangeImage(picture);
}

void TimgFrame::EdgeClick() {
    if (view_->isEmptyImage())
        return;
    QImage picture = view_->image();
    bool applied = false;
    // The capture's shape is passed along, so edge effects can follow it.
    RunModal([&] { applied = context_.services->EdgeEffectsForEditor(picture, CaptureShape); });
    if (applied)
        ChangeImage(picture);
}

template <typename Dialog> void TimgFrame::RunAdjustment() {
    const QImage picture = view_->image();
    if (view_->isEmptyImage() || (picture.width() < 2 && picture.height() < 2))
        return;
    const QPainterPath selection = view_->selection();
    const bool selected = view_->hasSelection();
    // The dialog gets the picture, plus the mask and box when a selection exists. Otherwise it
    // gets a null mask and an empty box.
    Dialog dialog(picture, selected ? imaging::SelectionMask(selection, picture.size()) : QImage(),
                  selected ? view_->selectionBox() : QRect(), view_->background(),
                  context_.settings, this);
    CentreOnMonitor(&dialog, EditorMonitor());
    // While the preview button is held the editor shows the whole result, then its own picture.
    dialog.showOnEditor = [this, picture, selection, selected](const QImage* shown) {
        // Previews go straight to setImage, so they do not touch the undo stack. setImage drops
        // the selection, so returning to the picture restores it.
        view_->setImage(shown ? *shown : picture);
        if (!shown && selected)
            view_->setSelection(selection);
    };
    RunModal([&] { dialog.exec(); });
    if (dialog.applied())
        ChangeImage(dialog.result(), true);
}

void TimgFrame::ChangeImage(const QImage& picture, bool keepSelection) {
    // A null result, or an empty picture to change, is ignored before anything is saved to the
    // undo stack.
    if (view_->isEmptyImage() || picture.isNull())
        return;
    const QPainterPath selection = view_->selection();
    const bool sameSize = picture.size() == view_->image().size();
    // The picture being replaced is saved first, so Undo brings it back.
    view_->undo().Save(view_->image());
    view_->setImage(picture);
    // A selection is kept only when asked and only for a picture of the same size, since its
    // coordinates are picture pixels.
    if (keepSelection && sameSize)
        view_->setSelection(selection);
    refreshStates();
}

void TimgFrame::ChangeSelectedPixels(void (*change)(QImage&, const QImage&)) {
    QImage picture = view_->image();
    // The change edits the copy in place, within the selection's mask.
    change(picture, imaging::SelectionMask(view_->selection(), picture.size()));
    ChangeImage(picture, true);
}

void TimgFrame::BntCropClick() {
    if (!view_->hasSelection()) {
        PromptsOf(context_).tell(Prompts::Kind::Information, this, tr("請首先進行選取!"),
                                 texts::EditorTitle());
        return;
    }
    // Cropping changes the size, so the selection is dropped by ChangeImage. A double click inside
    // a selection also crops.
    ChangeImage(
        imaging::CopySelection(view_->image(), view_->selectionBox(),
                               imaging::SelectionMask(view_->selection(), view_->image().size())));
}

void TimgFrame::CutToClipboard() {
    if (!view_->hasSelection())
        return;
    // Cutting is a copy followed by a delete, and only the delete saves an undo snapshot.
    CopyToClipboard();
    DeleteSelection();
}

void TimgFrame::DeleteSelection() {
    if (!view_->hasSelection())
        return;
    ChangeSelectedPixels(imaging::ClearSelection);
}

void TimgFrame::PasteFromClipboard(bool tell) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QImage picture =
        data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
    if (picture.isNull()) {
        if (tell)
            PromptsOf(context_).tell(Prompts::Kind::Information, this, tr("剪貼簿中沒有圖像可貼上"),
                                     texts::EditorTitle());
        return;
    }
    // Pasting replaces the whole picture, not just the selection. As with Undo, a change in the
    // pixel count resets the zoom to 100 %.
    const qint64 before = qint64(view_->image().width()) * view_->image().height();
    view_->undo().Save(view_->image());
    view_->setImage(picture);
    if (qint64(picture.width()) * picture.height() != before && view_->zoom() != 100)
        view_->setZoom(100);
    refreshStates();
}

void TimgFrame::InvertSelection() {
    if (!view_->hasSelection())
        return;
    QPainterPath all;
    all.addRect(QRectF(view_->image().rect()));
    // The new selection is the picture's full rectangle minus the old shape.
    view_->setSelection(all.subtracted(view_->selection()));
    refreshStates();
}

bool TimgFrame::IsShapedCapture() const {
    // A capture of a shaped region, not opened from a file, whose size still matches the region's
    // bounds. A crop, resize or non-square rotation ends the match.
    return CaptureShape.HasCaptureRegion && !OpenedFromFile &&
           view_->image().size() == CaptureShape.CaptureRegionBounds.size();
}

void TimgFrame::ApplyBackgroundTransparency() {
    if (!IsShapedCapture())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The captured region decides which pixels become transparent, together with
    // TransparencyKeyColor.
    ChangeImage(imaging::BackgroundTransparency(view_->image(), CaptureShape.CaptureRegion,
                                                ColorToRgb(TransparencyKeyColor)));
    QGuiApplication::restoreOverrideCursor();
}

// ============================================================== TMainWin

TMainWin::TMainWin(EditorContext& context, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      context_(context), frame_(new TimgFrame(context, this)) {
    setWindowTitle(texts::EditorTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    connect(frame_, &TimgFrame::closeRequested, this, &QWidget::close);
    connect(frame_, &TimgFrame::titleChanged, this, [this](const QString& name) {
        // The title becomes the file name, a dash, then the editor's title.
        setWindowTitle(name + QStringLiteral(" - ") + texts::EditorTitle());
    });
    // A single short delay between activation and raising the dialog.
    SetForegroundTimer.setSingleShot(true);
    SetForegroundTimer.setInterval(30);
    connect(&SetForegroundTimer, &QTimer::timeout, this, &TMainWin::BringModalDialogForward);
    place();
}

void TMainWin::changeEvent(QEvent* event) {
    // Activating the editor while one of its dialogs is up starts the timer that raises that
    // dialog.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && ModalDialogActive)
        SetForegroundTimer.start();
    QDialog::changeEvent(event);
}

void TMainWin::BringModalDialogForward() {
    if (isVisible() && ModalDialogActive)
        RaiseModalDialog(this);
}

TMainWin::~TMainWin() = default;

void TMainWin::place() {
    const EditorPlacement p =
        ComputeEditorPlacement(context_.settings, context_.platform.desktop->virtualDesktop(),
                               context_.platform.desktop->monitors(), context_.panelMonitor);
    // The client area is what is stored on close, so the client area is what is placed: a move
    // would place the frame there and the window would creep by the frame on every opening.
    setGeometry(p.client);
    if (p.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainWin::LoadCapture(const QImage& image, int dpi, const QString& notice,
                           const CaptureShapeState& shape) {
    frame_->CaptureShape = shape;
    frame_->ImageEn()->setImage(image);
    frame_->ImageEn()->setDpi(dpi);
    frame_->ShowNotice(notice);
}

void TMainWin::ShowAndWait() {
    // A local event loop waits until the window finishes or is destroyed. The window itself is not
    // modal.
    setWindowModality(Qt::NonModal);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    loop.exec();
}

void TMainWin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    raise();
    activateWindow();
    // Focus goes to the view, so the zoom and arrow keys work at once.
    frame_->ImageEn()->setFocus();
}

void TMainWin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // close() sends a close event, so the unsaved-work question is asked. QDialog's own Escape
        // handling would reject the dialog without one.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMainWin::closeEvent(QCloseEvent* event) {
    if (frame_->ImageEn()->undo().Modified() || frame_->UndeliveredCapture) {
        // Answering No closes without saving.
        const Prompts::Answer answer =
            PromptsOf(context_).askOrCancel(this, ModifiedQuestion(), texts::EditorTitle());
        // Closing after "Yes" only once the picture is written: a cancelled or failed Save As
        // must not lose it.
        if (answer == Prompts::Answer::Cancel ||
            (answer == Prompts::Answer::Yes && !frame_->BntSaveClick())) {
            event->ignore();
            return;
        }
    }
    // The geometry is stored only when the close goes ahead.
    storeGeometry();
    QDialog::closeEvent(event);
}

void TMainWin::storeGeometry() {
    TProgramSettings& s = context_.settings;
    s.Maximized = isMaximized();
    // A maximised window stores its normal geometry, so the next opening has a size to return to.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QRect desk = context_.platform.desktop->virtualDesktop();
    if (ShouldStoreEditorGeometry(normal, desk)) {
        s.lastX = normal.left();
        s.lastY = normal.top();
        s.lastWidth = normal.width();
        s.lastHeight = normal.height();
        // The desktop size is stored with the window geometry.
        s.lastScreenWidth = desk.width();
        s.lastScreenHeight = desk.height();
    }
}

} // namespace kvc
