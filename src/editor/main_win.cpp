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
#include <QMessageBox>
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_->setBackground(ColorToQColor(context.settings.EditorBackgroundColor));
    view_->wheelZooms = context.settings.MouseWheelZoom;
    buildCommands();
    auto* menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    bar_ = new QToolBar(this);
    bar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(bar_);
    layout->addWidget(view_, 1);
    auto* status = new QStatusBar(this);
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
    for (QMenu* m : findChildren<QMenu*>())
        if (m->parent() == this && m != imageMenu_ && m != selectionMenu_)
            menuBar->addMenu(m);
    buildButtonBar();

    if (context.settings.SelectMode < 0 || context.settings.SelectMode > 3)
        context.settings.SelectMode = 1;
    ApplySelectMode();

    connect(view_, &TImageView::viewChanged, this, &TimgFrame::UpdateStatusBar);
    connect(view_, &TImageView::imageChanged, this, &TimgFrame::UpdateStatusBar);
    connect(view_, &TImageView::selectionChanged, this, &TimgFrame::refreshStates);
    connect(view_, &TImageView::contextMenuAt, this, &TimgFrame::showContextMenu);
    connect(view_, &TImageView::doubleClickedInSelection, this, &TimgFrame::BntCropClick);
    CheckerTimer.setInterval(500);
    connect(&CheckerTimer, &QTimer::timeout, this, &TimgFrame::refreshStates);
    CheckerTimer.start();

    // On small monitors the least used buttons make room.
    const EditorButtons room = EditorButtonsFor(context.panelMonitor.width());
    action(QStringLiteral("BntResize"))->setVisible(room.resize);
    action(QStringLiteral("BntText"))->setVisible(room.caption);
    refreshStates();
}

QAction* TimgFrame::addCommand(const QString& name, const QString& caption, const QKeySequence& key,
                               std::function<void()> run) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (run)
        connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    else
        a->setEnabled(false); // built by a later part of the editor
    actions_.insert(name, a);
    return a;
}

bool TimgFrame::BntOpenClick() {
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
    QMessageBox::information(this, texts::EditorTitle(), texts::UnrecognisedFormat());
    return false;
}

template <typename Dialog, typename... Args> void TimgFrame::RunSizeDialog(Args&&... args) {
    if (view_->isEmptyImage())
        return;
    Dialog dialog(*view_, std::forward<Args>(args)..., this);
    CentreOnMonitor(&dialog, EditorMonitor());
    RunModal([&] { dialog.exec(); });
    refreshStates();
}

void TimgFrame::buildCommands() {
    TImageView* v = view_;
    addCommand("Open", tr("開啟"), QKeySequence(Qt::CTRL | Qt::Key_O),
               [this] { RunModal([this] { BntOpenClick(); }); });
    addCommand("SaveAs", tr("另存為"), QKeySequence(Qt::CTRL | Qt::Key_S),
               [this] { RunModal([this] { BntSaveClick(); }); });
    // Keys queued behind Alt+S (a held key repeating) would land in the save dialog.
    addCommand("SaveSelectionAs", tr("選區另存為"), QKeySequence(Qt::ALT | Qt::Key_S), [this] {
        FlushKeyboardMessages();
        RunModal([this] { SaveSelectionAs(); });
    });
    // The context menus name some commands their own way.
    addCommand("PopSaveSelectionAs", tr("選區另存為..."), {},
               [this] { RunModal([this] { SaveSelectionAs(); }); });
    addCommand("Email", "Email", {}, [this] { BntEmailClick(); });
    addCommand("Print", tr("列印"), QKeySequence(Qt::CTRL | Qt::Key_P),
               [this] { BntPrintClick(); });
    addCommand("Close", tr("關閉"), QKeySequence(Qt::ALT | Qt::Key_X),
               [this] { Q_EMIT closeRequested(); });
    addCommand("Undo", tr("復原"), QKeySequence(Qt::CTRL | Qt::Key_Z), [v] { v->Undo(); });
    addCommand("Redo", tr("重做"), QKeySequence(Qt::CTRL | Qt::Key_Y), [v] { v->Redo(); });
    addCommand("SelectAll", tr("選取全部"), QKeySequence(Qt::CTRL | Qt::Key_A),
               [v] { v->selectAll(); });
    addCommand("SelectNone", tr("全部不選"), QKeySequence(Qt::CTRL | Qt::Key_D),
               [v] { v->selectNone(); });
    addCommand("PopSelectNone", tr("取消選取"), {}, [v] { v->selectNone(); });
    addCommand("SelectionSize", tr("選取大小"), QKeySequence(Qt::CTRL | Qt::Key_K),
               [this] { RunSizeDialog<TSelectionSize>(context_.settings); });
    addCommand("InvertSelection", tr("反向選取"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
               [this] { InvertSelection(); });
    addCommand("ZoomToSelection", tr("縮放選區"), {}, [v] { v->ZoomToSelection(); });
    addCommand("Crop", tr("裁剪"), QKeySequence(Qt::Key_X), [this] { BntCropClick(); });
    addCommand("Cut", tr("剪切"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { CutToClipboard(); });
    addCommand("Copy", tr("複製"), QKeySequence(Qt::CTRL | Qt::Key_C),
               [this] { CopyToClipboard(); });
    // The Edit menu's item and the shortcut paste quietly; the button and the context
    // menus say when the clipboard holds no picture.
    addCommand("Paste", tr("貼上"), {}, [this] { PasteFromClipboard(true); });
    addCommand("PasteQuiet", tr("貼上"), QKeySequence(Qt::CTRL | Qt::Key_V),
               [this] { PasteFromClipboard(false); });
    // The button bar's crop, cut and paste are enabled only when they can act: with a
    // selection, and while the clipboard offers a picture (told by the clipboard's own signal).
    addCommand("BntCrop", tr("裁剪"), {}, [this] { BntCropClick(); });
    addCommand("BntCut", tr("剪切"), {}, [this] { CutToClipboard(); });
    addCommand("BntPaste", tr("貼上"), {}, [this] { PasteFromClipboard(true); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TimgFrame::refreshStates);
    addCommand("Delete", tr("移除"), QKeySequence(Qt::Key_Delete), [this] { DeleteSelection(); });
    addCommand("RotateLeft", tr("向左旋轉"), QKeySequence(Qt::Key_L),
               [this] { ChangeImage(imaging::RotateLeft(view_->image())); });
    addCommand("RotateRight", tr("向右旋轉"), QKeySequence(Qt::Key_R),
               [this] { ChangeImage(imaging::RotateRight(view_->image())); });
    addCommand("FlipHorizontally", tr("水平翻轉"), QKeySequence(Qt::Key_H),
               [this] { ChangeImage(imaging::FlipHorizontally(view_->image())); });
    addCommand("FlipVertically", tr("垂直翻轉"), QKeySequence(Qt::Key_V),
               [this] { ChangeImage(imaging::FlipVertically(view_->image())); });
    // The menus' resize and caption items keep their shortcuts when the button bar has no
    // room for the buttons of the same commands.
    addCommand("Resize", tr("調整大小"), QKeySequence(Qt::CTRL | Qt::Key_R),
               [this] { RunSizeDialog<TResizeImage>(); });
    addCommand("BntResize", tr("調整大小"), {}, [this] { RunSizeDialog<TResizeImage>(); });
    addCommand("CanvasSize", tr("畫布大小"), QKeySequence(Qt::CTRL | Qt::Key_U), [this] {
        RunSizeDialog<TExpandCanvas>(context_.settings, TExpandCanvas::Mode::CanvasSize,
                                     context_.pickScreenColour);
    });
    auto expandCanvas = [this] {
        RunSizeDialog<TExpandCanvas>(context_.settings, TExpandCanvas::Mode::Expand,
                                     context_.pickScreenColour);
    };
    addCommand("ExpandCanvas", tr("擴大畫布"), QKeySequence(Qt::CTRL | Qt::Key_E), expandCanvas);
    // Its shortcut works with the context menu closed too.
    addAction(addCommand("PopExpandCanvas", tr("擴大畫布"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), expandCanvas));
    addCommand("BCG", tr("亮度 對比度 灰階"), QKeySequence(Qt::CTRL | Qt::Key_B),
               [this] { RunAdjustment<TAdjustColorBCG>(); });
    addCommand("HSL", tr("色度 飽和度 明度"), {}, [this] { RunAdjustment<TAdjustColorHSL>(); });
    addCommand("RGB", tr("RGB 層級"), QKeySequence(Qt::CTRL | Qt::Key_L),
               [this] { RunAdjustment<TAdjustColorRGB>(); });
    addCommand("SharpenBlur", tr("銳化 / 模糊"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
               [this] { RunAdjustment<TSharpenBlur>(); });
    addCommand("Transparency", tr("實行背景透明"), QKeySequence(Qt::CTRL | Qt::Key_T),
               [this] { ApplyBackgroundTransparency(); });
    addCommand("Draw", tr("繪製文字、線條 ..."), QKeySequence(Qt::Key_D), [this] { DrawClick(); });
    QAction* draw = addCommand("BntDraw", tr("繪畫"), {}, [this] { DrawClick(); });
    QFont bold = draw->font();
    bold.setBold(true);
    draw->setFont(bold);
    std::function<void()> caption;
    if (context_.stampCaption)
        caption = [this] { CaptionClick(); };
    addCommand("Caption", tr("題注"), QKeySequence(Qt::Key_N), caption);
    addCommand("BntText", tr("題注"), {}, caption);
    addAction(addCommand("PopText", tr("繪畫"), QKeySequence(Qt::Key_T), caption));
    std::function<void()> edge;
    if (context_.edgeEffects)
        edge = [this] { EdgeClick(); };
    addCommand("Edge", tr("邊緣 / 水印"), QKeySequence(Qt::Key_G), edge);
    addCommand("BntEdge", tr("邊緣"), {}, edge);
    addCommand("Gray", tr("灰階級"), {}, [this] { ChangeSelectedPixels(imaging::GreyScale); });
    addCommand("Sepia", tr("深褐色"), {}, [this] {
        QImage picture = view_->image();
        imaging::ApplySepia(picture, view_->selectionBox());
        ChangeImage(picture, true);
    });
    addCommand("Negative", tr("負片"), {}, [this] { ChangeSelectedPixels(imaging::Negative); });
    addCommand("ZoomIn", tr("拉近   +"), {}, [v] { v->ZoomIn(); });
    addCommand("ZoomOut", tr("拉遠   -"), {}, [v] { v->ZoomOut(); });
    addCommand("ActualSize", tr("實際大小"), QKeySequence(Qt::Key_A), [v] { v->ActualSize(); });
    addCommand("FitToWindow", tr("適合視窗"), QKeySequence(Qt::Key_B),
               [v] { v->setZoom(v->FillWindowZoom(), false); });
    for (int z = 1; z <= 9; ++z)
        addCommand(QStringLiteral("Zoom%1").arg(z * 100), QStringLiteral("%1%").arg(z * 100),
                   QKeySequence(Qt::Key_0 + z), [v, z] { v->setZoom(z * 100.0); });
    const char* modes[4] = {QT_TR_NOOP("拖曳"), QT_TR_NOOP("矩形"), QT_TR_NOOP("圓形"),
                            QT_TR_NOOP("手繪")};
    for (int m = 0; m < 4; ++m) {
        QAction* a = addCommand(QStringLiteral("SelectMode%1").arg(m), tr(modes[m]), {}, [this, m] {
            context_.settings.SelectMode = m;
            ApplySelectMode();
        });
        a->setCheckable(true);
    }
    // The program's own windows, under the modal-dialog protocol; disabled when not given.
    auto modal = [this](const std::function<void()>& open) -> std::function<void()> {
        if (!open)
            return nullptr;
        return [this, open] { RunModal(open); };
    };
    addCommand("Settings", tr("設定"), QKeySequence(Qt::Key_F12), modal(context_.openSettings));
    addCommand("Help", tr("幫助"), QKeySequence(Qt::Key_F1), modal(context_.openHelp));
    addCommand("About", tr("關於"), {}, modal(context_.openAbout));
}

void TimgFrame::buildMenus() {
    auto menu = [this](const QString& title, const QStringList& names, QWidget* parent) {
        auto* m = new QMenu(title, parent);
        for (const QString& n : names) {
            if (n == QLatin1String("-"))
                m->addSeparator();
            else if (n == QLatin1String("@rotate")) {
                QMenu* rotate = m->addMenu(tr("旋轉"));
                for (const char* r :
                     {"RotateLeft", "RotateRight", "FlipHorizontally", "FlipVertically"})
                    rotate->addAction(action(QString::fromLatin1(r)));
            } else
                m->addAction(action(n));
        }
        return m;
    };
    QStringList zooms;
    for (int z = 1; z <= 9; ++z)
        zooms << QStringLiteral("Zoom%1").arg(z * 100);
    menu(tr("檔案"), {"Open", "SaveAs", "SaveSelectionAs", "Email", "Print", "-", "Close"}, this);
    QMenu* edit = menu(tr("編輯"),
                       {"Undo",
                        "Redo",
                        "-",
                        "SelectAll",
                        "SelectNone",
                        "SelectionSize",
                        "InvertSelection",
                        "-",
                        "Crop",
                        "Cut",
                        "Copy",
                        "PasteQuiet",
                        "Delete",
                        "-",
                        "@rotate",
                        "Resize",
                        "CanvasSize",
                        "ExpandCanvas",
                        "-",
                        "BCG",
                        "HSL",
                        "RGB",
                        "SharpenBlur",
                        "Transparency"},
                       this);
    menu(tr("繪畫"), {"Draw", "Caption"}, this);
    menu(tr("效果"), {"Edge", "Gray", "Sepia", "Negative"}, this);
    menu(tr("檢視"),
         QStringList{"ZoomIn", "ZoomOut", "-", "ActualSize", "FitToWindow", "-"} + zooms, this);
    menu(tr("設定"), {"Settings"}, this);
    menu(tr("幫助"), {"Help", "-", "About"}, this);
    imageMenu_ = menu(QString(),
                      {"Open",
                       "SaveAs",
                       "PopSaveSelectionAs",
                       "Email",
                       "Print",
                       "-",
                       "Crop",
                       "Cut",
                       "Copy",
                       "Paste",
                       "Delete",
                       "-",
                       "@rotate",
                       "Resize",
                       "CanvasSize",
                       "PopExpandCanvas",
                       "PopText",
                       "-",
                       "BCG",
                       "HSL",
                       "RGB",
                       "SharpenBlur",
                       "-",
                       "Gray",
                       "Sepia",
                       "Negative"},
                      nullptr);
    imageMenu_->setParent(this, Qt::Popup);
    selectionMenu_ =
        menu(QString(),
             {"PopSaveSelectionAs", "Print", "-", "ZoomToSelection", "PopSelectNone",
              "SelectionSize", "InvertSelection", "-", "Crop", "Cut", "Copy", "Paste", "Delete"},
             nullptr);
    selectionMenu_->setParent(this, Qt::Popup);
    for (QMenu* m : {edit, imageMenu_, selectionMenu_})
        followStatesWhileOpen(m);
}

void TimgFrame::buildButtonBar() {
    // Large icons above the captions; the menus keep their text only.
    bar_->setIconSize(QSize(24, 24));
    const auto button = [this](const char* name, EditorIcon icon) {
        QAction* a = action(QString::fromLatin1(name));
        a->setIcon(MakeEditorIcon(icon));
        a->setIconVisibleInMenu(false);
        bar_->addAction(a);
    };
    button("Open", EditorIcon::Open);
    button("SaveAs", EditorIcon::SaveAs);
    selectModeButton_ = new QToolButton(bar_);
    selectModeButton_->setPopupMode(QToolButton::InstantPopup);
    selectModeButton_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    selectModeButton_->setIcon(MakeEditorIcon(EditorIcon::SelectMode));
    auto* modes = new QMenu(selectModeButton_);
    for (int m = 0; m < 4; ++m)
        modes->addAction(action(QStringLiteral("SelectMode%1").arg(m)));
    selectModeButton_->setMenu(modes);
    bar_->addWidget(selectModeButton_);
    auto* zoomIn = bar_->addAction(MakeEditorIcon(EditorIcon::ZoomIn), tr("拉近"));
    connect(zoomIn, &QAction::triggered, view_, &TImageView::ZoomIn);
    auto* zoomOut = bar_->addAction(MakeEditorIcon(EditorIcon::ZoomOut), tr("拉遠"));
    connect(zoomOut, &QAction::triggered, view_, &TImageView::ZoomOut);
    auto* zoomTo = new QToolButton(bar_);
    zoomTo->setText(tr("縮放至"));
    zoomTo->setIcon(MakeEditorIcon(EditorIcon::ZoomTo));
    zoomTo->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    zoomTo->setPopupMode(QToolButton::InstantPopup);
    auto* zooms = new QMenu(zoomTo);
    zooms->addAction(action("ActualSize"));
    zooms->addAction(action("FitToWindow"));
    zooms->addSeparator();
    for (int z = 1; z <= 9; ++z)
        zooms->addAction(action(QStringLiteral("Zoom%1").arg(z * 100)));
    zoomTo->setMenu(zooms);
    bar_->addWidget(zoomTo);
    bar_->addSeparator();
    button("BntCrop", EditorIcon::Crop);
    button("BntCut", EditorIcon::Cut);
    button("Copy", EditorIcon::Copy);
    button("BntPaste", EditorIcon::Paste);
    bar_->addSeparator();
    button("BntDraw", EditorIcon::Draw);
    button("BntText", EditorIcon::Caption);
    button("BntEdge", EditorIcon::Edge);
    button("BntResize", EditorIcon::Resize);
    bar_->addSeparator();
    button("Email", EditorIcon::Email);
    button("Print", EditorIcon::Print);
    bar_->addSeparator();
    button("Close", EditorIcon::Close);
}

void TimgFrame::ApplySelectMode() {
    const int m = context_.settings.SelectMode;
    view_->setSelectMode(static_cast<SelectMode>(m));
    for (int i = 0; i < 4; ++i)
        action(QStringLiteral("SelectMode%1").arg(i))->setChecked(i == m);
    if (selectModeButton_)
        selectModeButton_->setText(action(QStringLiteral("SelectMode%1").arg(m))->text());
}

void TimgFrame::refreshStates() {
    auto set = [this](const char* name, bool on) {
        QAction* a = action(QString::fromLatin1(name));
        if (a && a->isEnabled() != on)
            a->setEnabled(on);
    };
    set("Undo", view_->undo().CanUndo());
    set("Redo", view_->undo().CanRedo());
    const bool selected = view_->hasSelection();
    for (const char* name : {"SelectNone", "PopSelectNone", "InvertSelection", "Cut", "Delete",
                             "SaveSelectionAs", "PopSaveSelectionAs", "ZoomToSelection"})
        set(name, selected);
    set("Transparency", IsShapedCapture());
    set("BntCrop", selected);
    set("BntCut", selected);
    set("BntPaste", ClipboardHasPicture());
    UpdateStatusBar();
}

bool TimgFrame::ClipboardHasPicture() {
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    return clip && clip->hasImage();
}

void TimgFrame::followStatesWhileOpen(QMenu* menu) {
    // Crop and paste in a menu show whether they can act; their keys stay live when the menu
    // is closed, so that X without a selection says why nothing was cropped.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        action(QStringLiteral("Crop"))->setEnabled(view_->hasSelection());
        for (const char* name : {"Paste", "PasteQuiet"})
            action(QString::fromLatin1(name))->setEnabled(ClipboardHasPicture());
    });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        for (const char* name : {"Crop", "Paste", "PasteQuiet"})
            action(QString::fromLatin1(name))->setEnabled(true);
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
    const QString aliases = QString::fromStdString(platform::AliasRoot()) + QLatin1Char('/');
    return aliases.size() > 1 && path.startsWith(aliases)
               ? QFileInfo(info.symLinkTarget()).absolutePath()
               : info.absolutePath();
}

} // namespace

bool TimgFrame::LoadImageFile(const QString& path, const QByteArray& data) {
    QByteArray bytes = data;
    if (bytes.isEmpty())
        bytes = imaging::ReadPictureFile(path);
    const QImage image = imaging::ReadImage(bytes, imaging::ExtensionOf(path));
    // A file that cannot be read changes nothing: the picture being edited, its undo history,
    // its name and the title stay as they were (the caller says why).
    if (image.isNull())
        return false;
    CurrentFileName = path;
    view_->setImage(image);
    view_->setZoom(100, false);
    if (image.dotsPerMeterX() > 0)
        view_->setDpi(int(image.dotsPerMeterX() * 0.0254 + 0.5));
    context_.settings.lastSaveAsPath = IncludeBackslash(FolderOfFile(path));
    OpenedFromFile = true;
    view_->undo().Clear();
    CaptureShape = {};
    Q_EMIT titleChanged(QFileInfo(path).fileName());
    return true;
}

bool TimgFrame::BntSaveClick(QWidget* caller) {
    QWidget* parent = caller ? caller : this;
    if (view_->isEmptyImage()) {
        QMessageBox::information(parent, texts::EditorTitle(), EmptyImageMessage());
        return false;
    }
    const QString path =
        SavePictureAs(parent, view_->image(), {tr("另存為"), CurrentFileName, false, view_->dpi()},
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
    CurrentFileName = path;
    view_->undo().Clear();
    UndeliveredCapture = false;
    Q_EMIT titleChanged(QFileInfo(path).fileName());
    refreshStates();
    if (isVisible() && !caller && context_.settings.AutoCloseEditor && !OpenedFromFile)
        Q_EMIT closeRequested();
    return true;
}

bool TimgFrame::SaveSelectionAs() {
    if (!view_->hasSelection())
        return false;
    QImage part =
        imaging::CopySelection(view_->image(), view_->selectionBox(),
                               imaging::SelectionMask(view_->selection(), view_->image().size()));
    const SavePlan plan = PlanSaveAs(
        this, part, {tr("選定另存為"), CurrentFileName, true, view_->dpi()}, context_.settings);
    if (plan.path.isEmpty())
        return false;
    return WritePlannedPicture(part, plan, this, context_.settings);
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
    return {caller ? caller : this, caller != nullptr, EditorMonitor()};
}

QRect TimgFrame::EditorMonitor() const {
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
    CopyPictureToClipboard(SelectionOrPicture());
    refreshStates();
}

TimgFrame::~TimgFrame() {
    if (boardSettings_ && !context_.folders.settingsFolder.isEmpty())
        SaveBoardSettings(*boardSettings_, context_.folders); // a failure loses only the styles
}

TTextBoardSettings& TimgFrame::BoardSettings() {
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
    RunModal([&] { stamped = context_.stampCaption(picture); });
    if (stamped)
        ChangeImage(picture);
}

void TimgFrame::EdgeClick() {
    if (view_->isEmptyImage())
        return;
    QImage picture = view_->image();
    bool applied = false;
    RunModal([&] { applied = context_.edgeEffects(picture, CaptureShape); });
    if (applied)
        ChangeImage(picture);
}

template <typename Dialog> void TimgFrame::RunAdjustment() {
    const QImage picture = view_->image();
    if (view_->isEmptyImage() || (picture.width() < 2 && picture.height() < 2))
        return;
    const QPainterPath selection = view_->selection();
    const bool selected = view_->hasSelection();
    Dialog dialog(picture, selected ? imaging::SelectionMask(selection, picture.size()) : QImage(),
                  selected ? view_->selectionBox() : QRect(), view_->background(),
                  context_.settings, this);
    CentreOnMonitor(&dialog, EditorMonitor());
    // While the preview button is held the editor shows the whole result, then its own picture.
    dialog.showOnEditor = [this, picture, selection, selected](const QImage* shown) {
        view_->setImage(shown ? *shown : picture);
        if (!shown && selected)
            view_->setSelection(selection);
    };
    RunModal([&] { dialog.exec(); });
    if (dialog.applied())
        ChangeImage(dialog.result(), true);
}

void TimgFrame::ChangeImage(const QImage& picture, bool keepSelection) {
    if (view_->isEmptyImage() || picture.isNull())
        return;
    const QPainterPath selection = view_->selection();
    const bool sameSize = picture.size() == view_->image().size();
    view_->undo().Save(view_->image());
    view_->setImage(picture);
    if (keepSelection && sameSize)
        view_->setSelection(selection);
    refreshStates();
}

void TimgFrame::ChangeSelectedPixels(void (*change)(QImage&, const QImage&)) {
    QImage picture = view_->image();
    change(picture, imaging::SelectionMask(view_->selection(), picture.size()));
    ChangeImage(picture, true);
}

void TimgFrame::BntCropClick() {
    if (!view_->hasSelection()) {
        QMessageBox::information(this, texts::EditorTitle(), tr("請首先進行選取!"));
        return;
    }
    ChangeImage(
        imaging::CopySelection(view_->image(), view_->selectionBox(),
                               imaging::SelectionMask(view_->selection(), view_->image().size())));
}

void TimgFrame::CutToClipboard() {
    if (!view_->hasSelection())
        return;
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
            QMessageBox::information(this, texts::EditorTitle(), tr("剪貼簿中沒有圖像可貼上"));
        return;
    }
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
    view_->setSelection(all.subtracted(view_->selection()));
    refreshStates();
}

bool TimgFrame::IsShapedCapture() const {
    return CaptureShape.HasCaptureRegion && !OpenedFromFile &&
           view_->image().size() == CaptureShape.CaptureRegionBounds.size();
}

void TimgFrame::ApplyBackgroundTransparency() {
    if (!IsShapedCapture())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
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
        setWindowTitle(name + QStringLiteral(" - ") + texts::EditorTitle());
    });
    SetForegroundTimer.setSingleShot(true);
    SetForegroundTimer.setInterval(30);
    connect(&SetForegroundTimer, &QTimer::timeout, this, &TMainWin::BringModalDialogForward);
    place();
}

void TMainWin::changeEvent(QEvent* event) {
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
    frame_->ImageEn()->setFocus();
}

void TMainWin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMainWin::closeEvent(QCloseEvent* event) {
    if (frame_->ImageEn()->undo().Modified() || frame_->UndeliveredCapture) {
        const auto answer = QMessageBox::question(
            this, texts::EditorTitle(), ModifiedQuestion(),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        // Closing after "Yes" only once the picture is written: a cancelled or failed Save As
        // must not lose it.
        if (answer == QMessageBox::Cancel ||
            (answer == QMessageBox::Yes && !frame_->BntSaveClick())) {
            event->ignore();
            return;
        }
    }
    storeGeometry();
    QDialog::closeEvent(event);
}

void TMainWin::storeGeometry() {
    TProgramSettings& s = context_.settings;
    s.Maximized = isMaximized();
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QRect desk = context_.platform.desktop->virtualDesktop();
    if (ShouldStoreEditorGeometry(normal, desk)) {
        s.lastX = normal.left();
        s.lastY = normal.top();
        s.lastWidth = normal.width();
        s.lastHeight = normal.height();
        s.lastScreenWidth = desk.width();
        s.lastScreenHeight = desk.height();
    }
}

} // namespace kvc
