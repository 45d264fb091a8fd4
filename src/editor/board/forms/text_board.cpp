/*
 * Runs the drawing board dialog: a tool column, a BoardView over the picture, a stack of option
 * pages and OK/Cancel, with a BoardEditor holding the objects and a BoardHistory recording undo
 * steps. The option controls are built from kToolPages. Each control writes one field of controls_
 * and registers a loader that copies the field back into the control, and reloads set loading_ so
 * the change handlers stay quiet. A change on a page restyles the selected object or the template
 * for new objects, whichever belongs to that page. Text boxes are edited in a QTextEdit laid over
 * the view, and OK flattens the objects into the picture.
 */
#include "text_board.h"

#include "base/custom_cursors.h"
#include "base/file_dialogs.h"
#include "base/system_helpers.h"
#include "base/texts.h"
#include "board_view.h"
#include "editor/board/board_render.h"
#include "editor/board/text_document.h"
#include "editor/editor_layout.h"
#include "imaging/codecs/codec.h"
#include "imaging/image_io.h"
#include "shadow_settings.h"
#include "text_options_win.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <optional>

namespace kvc::board {
namespace {

using Settings = TTextBoardSettings;

// A picture file for the picture tool, or a null picture when it cannot be read. Without its
// background, a picture that has no transparency of its own loses its corner colour.
QImage ReadBoardPicture(const QString& path, bool background) {
    // The picture keeps an alpha channel only if the file has one. The format is then ARGB32 or
    // RGB32.
    QImage picture = imaging::ReadImage(imaging::ReadPictureFile(path), imaging::ExtensionOf(path));
    if (picture.isNull())
        return {};
    picture = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                : QImage::Format_RGB32);
    if (!background && !picture.hasAlphaChannel())
        MakeCornerColorTransparent(picture);
    return picture;
}

QString ColourStyle(const QColor& c) {
    // The colour buttons show their colour through a style sheet.
    return QStringLiteral("QToolButton { background: %1; border: 1px solid gray; }").arg(c.name());
}

} // namespace

TTextBoard::TTextBoard(const QImage& picture, TTextBoardSettings& settings, bool oldWindows,
                       QWidget* parent)
    : QDialog(parent), stored_(settings), controls_(settings) {
    setWindowTitle(texts::EditorTitle() + tr(" - 繪畫"));
    // One shadow record per page, built from the settings. The shadow dialog edits these records.
    records_ = ShadowRecordsOf(controls_);

    auto* root = new QHBoxLayout(this);
    auto* toolColumn = new QVBoxLayout;
    tools_ = new QButtonGroup(this);
    tools_->setExclusive(true);
    // One checkable button per kTools entry, with the Tool value as its group id. The group is
    // exclusive, so checking one button unchecks the rest.
    for (const ToolInfo& info : kTools) {
        const Tool t = info.tool;
        auto* b = new QToolButton(this);
        b->setCheckable(true);
        const QString letter = QString(QLatin1Char(info.letter));
        b->setToolTip(QCoreApplication::translate("kvc::board::TTextBoard", info.hint) +
                      QStringLiteral(" (") + (info.shift ? QStringLiteral("Shift+") : QString()) +
                      letter + QLatin1Char(')'));
        b->setText(QString::fromUtf8(info.glyph));
        b->setFixedSize(28, 28);
        tools_->addButton(b, int(t));
        // Indexed by the Tool value, so any code can check a tool's button directly.
        ToolButtons[size_t(t)] = b;
        toolColumn->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, t] { ChooseTool(t); });
    }
    toolColumn->addSpacing(10);
    BntDelete = new QToolButton(this);
    BntDelete->setText(QStringLiteral("✕"));
    BntDelete->setToolTip(tr("刪除"));
    BntDelete->setFixedSize(28, 28);
    toolColumn->addWidget(BntDelete);
    toolColumn->addSpacing(10);
    BntOriginalSize = new QToolButton(this);
    BntOriginalSize->setText(QStringLiteral("1:1"));
    BntOriginalSize->setToolTip(QStringLiteral("100%"));
    BntFit = new QToolButton(this);
    BntFit->setText(QStringLiteral("⤢"));
    BntFit->setToolTip(tr("適合"));
    // A button group is exclusive by default, so 1:1 and Fit behave like a pair of radio buttons.
    auto* zoomGroup = new QButtonGroup(this);
    for (QToolButton* b : {BntOriginalSize, BntFit}) {
        b->setCheckable(true);
        b->setFixedSize(28, 28);
        zoomGroup->addButton(b);
        toolColumn->addWidget(b);
    }
    toolColumn->addStretch();
    root->addLayout(toolColumn);

    auto* right = new QVBoxLayout;
    ImageEnV = new BoardView(editor_, this);
    // The view converts the picture to premultiplied ARGB. OK converts the flattened result back
    // to this format.
    sourceFormat_ = picture.format();
    ImageEnV->setPicture(picture);
    // Key presses on the view pass through eventFilter first, where they become tool, zoom, delete
    // and arrow commands.
    ImageEnV->installEventFilter(this);
    right->addWidget(ImageEnV, 1);
    auto* bottom = new QHBoxLayout;
    Pages = new QStackedWidget(this);
    Pages->setFixedHeight(80);
    bottom->addWidget(Pages, 1);
    auto* buttons = new QVBoxLayout;
    ChkAntialias = new QCheckBox(tr("反鋸齒"), this);
    BntOK = new QPushButton(tr("確定"), this);
    BntCancel = new QPushButton(tr("取消"), this);
    BntOK->setDefault(true); // Enter confirms, except in a text being edited
    BntCancel->setAutoDefault(false);
    buttons->addWidget(ChkAntialias);
    buttons->addWidget(BntOK);
    buttons->addWidget(BntCancel);
    bottom->addLayout(buttons);
    right->addLayout(bottom);
    root->addLayout(right, 1);
    // Builds the pages and their loaders, which LoadControls below needs.
    BuildPages();

    // As a child of the viewport, the editor is placed in view pixels, the same pixels toView
    // returns.
    TextEditor = new QTextEdit(ImageEnV->viewport());
    // Pasted text takes the style at the cursor, as typed text does.
    TextEditor->setAcceptRichText(false);
    TextEditor->setFrameShape(QFrame::NoFrame);
    TextEditor->hide();
    // Lets eventFilter catch Esc inside the text.
    TextEditor->installEventFilter(this);
    // The style window shows the style where the next character goes, after every key and move.
    connect(TextEditor, &QTextEdit::cursorPositionChanged, this,
            &TTextBoard::ReadTextStyleAtCursor);
    connect(TextEditor, &QTextEdit::currentCharFormatChanged, this,
            &TTextBoard::ReadTextStyleAtCursor);
    TextOptions = new TTextOptionsWin(this);
    TextOptions->applied = [this](const TextStyle& style, StyleChange change) {
        ApplyTextStyle(style, change);
    };
    TextOptions->escape = [this] { EndTextEditing(); };
    TextOptions->focusBack = [this] {
        // Focus returns to the text only while a box is being edited. activateWindow brings the
        // board back first, since the style window may hold the active window.
        if (editing_ < 0)
            return;
        activateWindow();
        TextEditor->setFocus();
    };
    // Puts the style window near the top-right corner of the screen: 22 pixels in from the right
    // edge and 32 down from the top.
    if (const QScreen* screen = parent ? parent->screen() : this->screen())
        TextOptions->move(screen->geometry().right() - TextOptions->width() - 22,
                          screen->geometry().top() + 32);

    ObjectMenu = new QMenu(this);
    QAction* front = ObjectMenu->addAction(tr("前置"));
    QAction* back = ObjectMenu->addAction(tr("後置"));
    ObjectMenu->addSeparator();
    QAction* remove = ObjectMenu->addAction(tr("刪除"));
    // The shortcut shown here matches the Delete key that eventFilter handles on the view.
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(front, &QAction::triggered, this, [this] {
        editor_.bringToFront();
        // Each reorder becomes one undo step, and the whole view is repainted because stacking
        // order can change any overlap.
        history_.commit();
        ImageEnV->viewport()->update();
    });
    connect(back, &QAction::triggered, this, [this] {
        editor_.sendToBack();
        history_.commit();
        ImageEnV->viewport()->update();
    });
    // The board's own undo and redo. A text field with the focus keeps these keys for its own
    // text: the toolkit hands a shortcut to the focused field first.
    auto* undo = new QAction(this);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(undo, &QAction::triggered, this, &TTextBoard::UndoStep);
    auto* redo = new QAction(this);
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(redo, &QAction::triggered, this, &TTextBoard::RedoStep);
    addActions({undo, redo});
    connect(remove, &QAction::triggered, this, &TTextBoard::DeleteSelected);
    // Front and back are disabled for an object already at the top or the bottom of the stack.
    ImageEnV->contextMenu = [this, front, back](const QPoint& global) {
        front->setEnabled(!editor_.isTop());
        back->setEnabled(!editor_.isBottom());
        ObjectMenu->popup(global);
    };
    ImageEnV->selectionChanged = [this] { SelectionChanged(); };
    ImageEnV->created = [this] { ObjectCreated(); };
    ImageEnV->dragEnded = [this](bool made) {
        // Each drag becomes one undo step. A drag that made an object is recorded as a creation.
        history_.commit(made ? BoardHistory::Change::Created : BoardHistory::Change::Other);
    };
    ImageEnV->doubleClicked = [this](int index) {
        // Double-clicking opens the text editor only on text boxes; other objects ignore it.
        if (editor_.objects[size_t(index)].kind == ObjectKind::TextBox)
            StartTextEditing(index);
    };
    // Any press on the board closes the open text box first, saving its text.
    ImageEnV->pressedOnView = [this] { EndTextEditing(); };
    ImageEnV->mayTakeFocus = [this] {
        const QWidget* focus = QApplication::focusWidget();
        // The view does not take the focus while text is being edited or while a spin box has it,
        // so passing the pointer over the board does not cut a number short.
        return editing_ < 0 && !qobject_cast<const QSpinBox*>(focus);
    };

    connect(BntDelete, &QToolButton::clicked, this, &TTextBoard::DeleteSelected);
    connect(BntOriginalSize, &QToolButton::clicked, this, [this] { ImageEnV->setZoom(100); });
    connect(BntFit, &QToolButton::clicked, this,
            [this] { ImageEnV->setZoom(ImageEnV->FitZoom()); });
    connect(BntOK, &QPushButton::clicked, this, &TTextBoard::BntOKClick);
    connect(BntCancel, &QPushButton::clicked, this, &QDialog::reject);

    LoadControls();
    // The anti-alias box is unchecked and hidden, and OK then flattens without anti-aliasing.
    if (oldWindows) {
        ChkAntialias->setChecked(false);
        ChkAntialias->hide();
    }
    ChooseTool(Tool::Select);
    ShowPage(0);
    setWindowState(Qt::WindowMaximized);
}

TTextBoard::~TTextBoard() {
    TextOptions->hide();
}

// Returns nullptr for a name no control registered.
QWidget* TTextBoard::control(const char* name) const {
    const auto it = controlsByName_.find(QByteArray(name));
    return it == controlsByName_.end() ? nullptr : it->second;
}

// =================================================================== pages

namespace {

// A text of the tool table, in the board's translation context.
QString BoardText(const char* source) {
    return QCoreApplication::translate("kvc::board::TTextBoard", source);
}

} // namespace

void TTextBoard::BuildPages() {
    // Each page gets a bold title and one row of controls built by AddPageControl.
    for (int page = 0; page < int(kToolPages.size()); ++page) {
        const ToolPage& content = kToolPages[size_t(page)];
        auto* w = new QWidget(Pages);
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(4, 2, 4, 2);
        v->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(BoardText(content.title)), w));
        auto* row = new QHBoxLayout;
        v->addLayout(row);
        v->addStretch();
        Pages->addWidget(w);
        for (const PageControl& c : content.controls)
            AddPageControl(page, c, row);
        row->addStretch();
    }

    // Without a background a text box has no border either: its border controls go.
    const auto showBorderControls = [this] {
        for (const char* name :
             {"TextBorderColor", "TextBackgroundColor", "TextWeightLabel", "TextWeight",
              "TextRoundCorner", "TextShadow", "BntTextShadowSettings"})
            control(name)->setVisible(controls_.TextChkBackground);
    };
    // As a loader it runs on every reload, so selecting an object also shows or hides these
    // controls.
    loaders_.push_back(showBorderControls);
    connect(qobject_cast<QCheckBox*>(control("ChkTextBackground")), &QCheckBox::toggled, this,
            showBorderControls);
    // A selected picture is read again from its file, with or without its background.
    connect(qobject_cast<QCheckBox*>(control("WatermarkBackground")), &QCheckBox::toggled, this,
            [this](bool background) {
                BoardObject* s = editor_.selection();
                // A reload that only ticks the box does not read the file again.
                if (loading_ || !s || s->kind != ObjectKind::Bitmap)
                    return;
                const QImage picture = ReadBoardPicture(s->name, background);
                if (picture.isNull())
                    return; // the file is gone or unreadable: nothing changes
                s->bitmap = picture;
                // The object records which choice it was read with, so selecting it later shows
                // the box that way.
                s->brushSolid = background;
                ImageEnV->updateObject(*s);
                history_.commit(BoardHistory::Change::Restyled);
            });

    loaders_.push_back([this] { ChkAntialias->setChecked(controls_.AntiAlias); });
    // The box belongs to the board, not to an object: selecting or adding one reloads the
    // controls, which must find the box as the user left it.
    connect(ChkAntialias, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading_)
            controls_.AntiAlias = on;
    });
}

// Creates one control of the page's row. It registers the control under its name, adds a loader
// that copies its controls_ field into it, and connects a handler that writes the field through
// the pointer to member, then calls ControlChanged for the page.
void TTextBoard::AddPageControl(int page, const PageControl& c, QHBoxLayout* row) {
    QWidget* parent = Pages->widget(page);
    const auto remember = [this](const char* name, QWidget* w) {
        w->setObjectName(QString::fromLatin1(name));
        controlsByName_[QByteArray(name)] = w;
    };
    // shadowBox marks the shadow check box, so ControlChanged can give a newly ticked shadow its
    // default offset and blur.
    const auto box = [&](const char* name, bool Settings::*field, const QString& caption,
                         bool shadowBox) {
        auto* check = new QCheckBox(caption, parent);
        remember(name, check);
        row->addWidget(check);
        loaders_.push_back([this, check, field] { check->setChecked(controls_.*field); });
        connect(check, &QCheckBox::toggled, this, [this, field, page, shadowBox](bool on) {
            if (loading_)
                return;
            controls_.*field = on;
            ControlChanged(page, shadowBox);
        });
    };
    switch (c.kind) {
    case PageControl::Kind::Label: {
        auto* label = new QLabel(BoardText(c.caption), parent);
        // Only named labels can be found by control(), as the border-label is.
        if (c.name)
            remember(c.name, label);
        row->addWidget(label);
        break;
    }
    case PageControl::Kind::Colour: {
        auto* b = new QToolButton(parent);
        b->setToolTip(BoardText(c.caption));
        b->setFixedSize(32, 18);
        remember(c.name, b);
        row->addWidget(b);
        const auto field = c.colour;
        loaders_.push_back(
            [this, b, field] { b->setStyleSheet(ColourStyle(QColorOf(controls_.*field))); });
        connect(b, &QToolButton::clicked, this, [this, b, field, page] {
            const QColor chosen = QColorDialog::getColor(QColorOf(controls_.*field), this);
            // A cancelled colour dialog returns an invalid colour, and nothing changes.
            if (!chosen.isValid())
                return;
            controls_.*field = ColourOf(chosen);
            b->setStyleSheet(ColourStyle(chosen));
            ControlChanged(page);
        });
        break;
    }
    case PageControl::Kind::Number: {
        auto* s = new QSpinBox(parent);
        s->setRange(c.low, c.high);
        remember(c.name, s);
        row->addWidget(s);
        const auto field = c.number;
        loaders_.push_back([this, s, field] { s->setValue(controls_.*field); });
        connect(s, &QSpinBox::valueChanged, this, [this, field, page](int v) {
            if (loading_)
                return;
            controls_.*field = v;
            ControlChanged(page);
        });
        break;
    }
    case PageControl::Kind::Box:
        box(c.name, c.flag, BoardText(c.caption), false);
        break;
    case PageControl::Kind::Opacity: {
        row->addWidget(new QLabel(tr("不透明度:"), parent));
        auto* s = new QSlider(Qt::Horizontal, parent);
        s->setRange(0, 100);
        s->setFixedWidth(100);
        remember(c.name, s);
        row->addWidget(s);
        const auto field = c.number;
        loaders_.push_back([this, s, field] { s->setValue(controls_.*field); });
        connect(s, &QSlider::valueChanged, this, [this, s, field, page](int v) {
            if (loading_)
                return;
            controls_.*field = v;
            // The value is shown beside the pointer while the slider is being dragged.
            if (s->isSliderDown())
                QToolTip::showText(QCursor::pos(), QString::number(v), s);
            ControlChanged(page);
        });
        break;
    }
    case PageControl::Kind::Shadow: {
        box(c.name, c.flag, tr("陰影"), true);
        auto* b = new QToolButton(parent);
        b->setText(QStringLiteral("..."));
        b->setToolTip(tr("陰影設定"));
        remember(c.button, b);
        row->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, page] { ShadowSettingsClick(page); });
        break;
    }
    }
}

void TTextBoard::LoadControls() {
    // Every handler checks loading_, so filling the controls does not write back into controls_ or
    // restyle anything.
    loading_ = true;
    for (const auto& load : loaders_)
        load();
    loading_ = false;
}

void TTextBoard::ShowPage(int page) {
    // Showing the page already shown does nothing.
    if (page == visiblePage_)
        return;
    visiblePage_ = page;
    Pages->setCurrentIndex(page);
}

void TTextBoard::ChoosePage() {
    // A drawing tool shows its own page. The Select tool shows the selected object's page, or page
    // 0 when nothing is selected.
    if (editor_.tool != Tool::Select) {
        ShowPage(PageOfTool(editor_.tool));
        return;
    }
    const BoardObject* s = editor_.selection();
    ShowPage(s ? PageOfObject(*s) : 0);
}

// =================================================================== tools and changes

void TTextBoard::ChooseTool(Tool tool) {
    EndTextEditing();
    // Choosing any tool forgets a shadow ticked earlier, so its default offset and blur are no
    // longer forced.
    tickedShadowPage_ = -1;
    if (tool == Tool::Picture) {
        // The picture tool asks for a file first; the chosen file decides the tool's state.
        PictureTool();
        return;
    }
    if (const BoardObject* s = editor_.selection())
        ImageEnV->updateObject(*s);
    editor_.chooseTool(tool, controls_, records_);
    ToolButtons[size_t(tool)]->setChecked(true);
    ImageEnV->showToolCursor();
    ChoosePage();
}

void TTextBoard::PictureTool() {
    const QString path =
        AskFileToOpen(this, QString(), QString(),
                      imaging::PictureOpenFilters(tr("所有圖形")).join(QStringLiteral(";;")));
    if (path.isEmpty()) {
        // Cancelling the file dialog falls back to the Select tool. That call does not come back
        // here.
        ChooseTool(Tool::Select);
        return;
    }
    // A file that is no picture leaves the tool as it was, without a word.
    if (!LoadPicture(path))
        ToolButtons[size_t(editor_.tool)]->setChecked(true);
}

bool TTextBoard::LoadPicture(const QString& path) {
    const QImage picture = ReadBoardPicture(path, controls_.WatermarkBackground);
    if (picture.isNull())
        return false;
    // The picture and its path go into the template after the tool is chosen. ControlChanged
    // carries both over when it rebuilds the template.
    editor_.chooseTool(Tool::Picture, controls_, records_);
    editor_.templ.bitmap = picture;
    editor_.templ.name = path;
    ToolButtons[size_t(Tool::Picture)]->setChecked(true);
    ImageEnV->showToolCursor();
    ChoosePage();
    LoadCustomCursors();
    return true;
}

void TTextBoard::ControlChanged(int page, bool shadowBox) {
    if (loading_)
        return;
    EndTextEditing();
    // An object is restyled only by controls on its own page. Its area is repainted before and
    // after, since a style can change its painted size.
    if (BoardObject* s = editor_.selection(); s && PageOfObject(*s) == page) {
        ImageEnV->updateObject(*s);
        ApplyControlsToObject(controls_, records_, *s);
        ImageEnV->updateObject(*s);
        history_.commit(BoardHistory::Change::Restyled);
    }
    if (editor_.tool != Tool::Select && PageOfTool(editor_.tool) == page) {
        // TemplateFor rebuilds the template from the controls alone, so the picture tool's image
        // and path are saved here and put back.
        const QImage bitmap = editor_.templ.bitmap;
        const QString name = editor_.templ.name;
        editor_.templ = TemplateFor(editor_.tool, controls_, records_);
        if (editor_.tool == Tool::Picture)
            editor_.templ.bitmap = bitmap, editor_.templ.name = name;
        // A shadow switched on for new objects starts from the usual offset and blur, and keeps
        // them through the page's other controls.
        if (shadowBox)
            tickedShadowPage_ = editor_.templ.shadow.enabled ? page : -1;
        if (tickedShadowPage_ == page && editor_.templ.shadow.enabled) {
            editor_.templ.shadow.offsetX = editor_.templ.shadow.offsetY = 3;
            editor_.templ.shadow.radius = 4.0;
        }
    }
}

void TTextBoard::ShadowSettingsClick(int page) {
    // The dialog starts from the record for this page's shadow.
    TShadowSettings dialog(records_[size_t(RecordOfPage(page))], this);
    // The board fills the editor's monitor: its middle is the monitor's.
    if (const QScreen* monitor = screen())
        dialog.move(CentreOn(monitor->geometry(), dialog.frameGeometry().size()));
    dialog.exec();
    // Focus returns to the view, so the board's keys work again.
    ImageEnV->setFocus();
    if (!dialog.confirmed())
        return;
    records_[size_t(RecordOfPage(page))] = dialog.result();
    // Values confirmed in the dialog replace the forced defaults.
    tickedShadowPage_ = -1;
    ControlChanged(page);
}

void TTextBoard::SelectionChanged() {
    // With no selection, the controls keep their values. Only the page follows.
    if (const BoardObject* s = editor_.selection()) {
        loading_ = true;
        LoadObjectIntoControls(*s, controls_, records_);
        for (const auto& load : loaders_)
            load();
        loading_ = false;
    }
    ChoosePage();
}

void TTextBoard::ObjectCreated() {
    // Read first and written back after the tool switch, so the new object stays selected.
    const int index = editor_.selected;
    if (editor_.tool == Tool::Pen) {
        // The pen stays active for the next stroke; every other tool hands over to selection with
        // the new object selected.
        editor_.chooseTool(Tool::Pen, controls_, records_); // the next stroke
        ImageEnV->viewport()->update();
    } else {
        ToolButtons[size_t(Tool::Select)]->setChecked(true);
        ImageEnV->showToolCursor();
        editor_.selected = index;
    }
    SelectionChanged();
    if (index >= 0 && editor_.objects[size_t(index)].kind == ObjectKind::TextBox) {
        StartTextEditing(index);
        // Set after StartTextEditing, which clears it, so closing this box records it as a
        // creation.
        editingNewBox_ = true;
    }
}

void TTextBoard::DeleteSelected() {
    // Closing the text first saves it, so the deleted object holds its latest text.
    EndTextEditing();
    if (const BoardObject* s = editor_.selection())
        ImageEnV->updateObject(*s);
    editor_.deleteSelected();
    history_.commit();
    ChoosePage();
}

void TTextBoard::UndoStep() {
    // Closing the text first records its edit as its own step, which the undo then takes back
    // first.
    EndTextEditing();
    if (!history_.canUndo())
        return;
    history_.undo();
    ShowRestoredBoard();
}

void TTextBoard::RedoStep() {
    EndTextEditing();
    if (!history_.canRedo())
        return;
    history_.redo();
    ShowRestoredBoard();
}

void TTextBoard::ShowRestoredBoard() {
    // Undo or redo can change any object, so the whole view is repainted and the controls and page
    // are reloaded.
    ImageEnV->viewport()->update();
    SelectionChanged();
}

// =================================================================== text

void TTextBoard::StartTextEditing(int index) {
    EndTextEditing();
    editor_.selected = index;
    const BoardObject& o = editor_.objects[size_t(index)];
    const double zoom = ImageEnV->zoom();
    QPalette palette = TextEditor->palette();
    // The editor's background is the box's fill, or white for a box without a fill.
    palette.setColor(QPalette::Base, o.brushSolid ? o.brushColour : QColor(Qt::white));
    TextEditor->setPalette(palette);
    {
        // The editor's signals are held while the document is filled, so no cursor or format
        // change is handled against a half-built text.
        const QSignalBlocker quiet(TextEditor);
        // The same margin as the drawn box, so the text does not move when editing ends.
        TextEditor->document()->setDocumentMargin(2 * zoom);
        // The document is scaled by the current zoom, so the text shows at its drawn size.
        FillTextDocument(*TextEditor->document(), o, zoom);
    }
    // Placed exactly over the box, in view pixels.
    TextEditor->setGeometry(ImageEnV->toView(o.rect()));
    TextEditor->show();
    // Set only now, since ReadTextStyleAtCursor and the style callbacks do nothing while editing_
    // is negative.
    editing_ = index;
    TextOptions->show();
    TextEditor->setFocus();
    TextEditor->moveCursor(QTextCursor::End);
    ReadTextStyleAtCursor();
    editingNewBox_ = false;
}

void TTextBoard::EndTextEditing() {
    if (editing_ < 0)
        return;
    const int index = editing_;
    // Cleared before the work, so a call made while hiding the editor or moving the focus returns
    // at once.
    editing_ = -1;
    // The index is checked, as the object list may have shrunk since editing began.
    if (index < int(editor_.objects.size())) {
        BoardObject& o = editor_.objects[size_t(index)];
        ReadTextDocument(*TextEditor->document(), o);
        if (o.text.isEmpty()) {
            // An empty box keeps the style chosen for typing in it.
            o.font = FontOfFormat(TextEditor->currentCharFormat());
            o.fontColour = ColourOfFormat(TextEditor->currentCharFormat());
        }
        ImageEnV->updateObject(o);
    }
    // Each ending of an edit commits one step. A new box is committed as a creation, so one undo
    // removes it along with its text.
    history_.commit(editingNewBox_ ? BoardHistory::Change::Created : BoardHistory::Change::Other);
    editingNewBox_ = false;
    TextEditor->hide();
    TextOptions->hide();
    ImageEnV->setFocus();
}

void TTextBoard::ReadTextStyleAtCursor() {
    if (editing_ < 0)
        return;
    const QTextCharFormat at = TextEditor->currentCharFormat();
    // The style window shows the font and colour at the cursor, and the box's alignment.
    TextOptions->ReadStyle(
        {FontOfFormat(at), ColourOfFormat(at), editor_.objects[size_t(editing_)].alignment});
}

void TTextBoard::ApplyTextStyle(const TextStyle& style, StyleChange change) {
    // The style becomes the style of the next text box.
    controls_.TextFontName = style.font.family();
    controls_.TextSize = style.font.pointSize();
    controls_.TextBold = style.font.bold();
    controls_.TextItalic = style.font.italic();
    controls_.TextUnderline = style.font.underline();
    controls_.TextColor = ColourOf(style.colour);
    // The alignment is stored as a number: Left 0, Centre 1, Right 2, and any other 3.
    controls_.TextAlign = int(style.alignment == TextAlignment::Left     ? 0
                              : style.alignment == TextAlignment::Centre ? 1
                              : style.alignment == TextAlignment::Right  ? 2
                                                                         : 3);
    if (editing_ >= 0) {
        // In the box being edited it goes to the selected characters, or to the typing
        // position when nothing is selected; the alignment goes to every paragraph.
        BoardObject& o = editor_.objects[size_t(editing_)];
        const double zoom = ImageEnV->zoom();
        if (change == StyleChange::Alignment || change == StyleChange::All) {
            o.alignment = style.alignment;
            QTextCursor all(TextEditor->document());
            all.select(QTextCursor::Document);
            // ParagraphFormatAt reads o.alignment, which is set above, so the order matters.
            all.mergeBlockFormat(ParagraphFormatAt(o, zoom));
        }
        // PartOf keeps only the changed part of the format, so changing one part does not
        // overwrite the other parts on characters styled differently.
        if (change != StyleChange::Alignment)
            TextEditor->mergeCurrentCharFormat(
                PartOf(CharFormatAt(style.font, style.colour, zoom), change));
    }
    if (editor_.tool == Tool::Text)
        editor_.templ = TemplateFor(Tool::Text, controls_, records_);
}

// =================================================================== keys, OK, closing

bool TTextBoard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TextEditor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The key is consumed, so keyPressEvent never sees this Esc and the dialog stays open.
        EndTextEditing(); // Esc ends the editing, nothing more
        return true;
    }
    // While a box is being edited, the board's keys are left to the text.
    if (watched == ImageEnV && event->type() == QEvent::KeyPress && editing_ < 0) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped, so keypad /, * and 1 count as plain keys.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool plain = mods == Qt::NoModifier;
        BoardObject* s = editor_.selection();
        auto change = [&](const std::function<void()>& edit) {
            if (!s)
                return;
            ImageEnV->updateObject(*s);
            edit();
            ImageEnV->updateObject(*s);
        };
        // Letters choose the tools, so the board works from the keyboard as well.
        if (plain || mods == Qt::ShiftModifier) {
            const bool shift = mods == Qt::ShiftModifier;
            const int k = key->key();
            // A letter that names a tool under the same Shift state wins over the A and B zoom
            // cases below. Those cases apply only to letters ToolOfLetter does not map.
            const std::optional<Tool> tool = k >= Qt::Key_A && k <= Qt::Key_Z
                                                 ? ToolOfLetter(char('A' + (k - Qt::Key_A)), shift)
                                                 : std::nullopt;
            if (tool) {
                ChooseTool(*tool);
                return true;
            }
        }
        switch (key->key()) {
        case Qt::Key_Delete:
            DeleteSelected();
            return true;
        case Qt::Key_A:
        case Qt::Key_Slash:
        case Qt::Key_1:
            // A zooms to 100% only with no modifier. / and 1 do so with any modifier, so Shift+A
            // alone falls through.
            if (key->key() != Qt::Key_A || plain) {
                ImageEnV->setZoom(100);
                BntOriginalSize->setChecked(true);
                return true;
            }
            break;
        case Qt::Key_B:
        case Qt::Key_Space:
        case Qt::Key_Asterisk:
            if (key->key() != Qt::Key_B || plain) {
                ImageEnV->setZoom(ImageEnV->FitZoom());
                BntFit->setChecked(true);
                return true;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int dx = key->key() == Qt::Key_Left ? -1 : key->key() == Qt::Key_Right ? 1 : 0;
            const int dy = key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1 : 0;
            // Shift alone grows the selection. Any combination without Shift moves it by one
            // pixel. With no selection, change() does nothing, but the key is still consumed and a
            // step committed.
            if ((mods & Qt::ShiftModifier) && !(mods & Qt::ControlModifier))
                change([&] { editor_.grow(dx, dy); });
            else if (!(mods & Qt::ShiftModifier))
                change([&] { editor_.nudge(dx, dy); });
            history_.commit(BoardHistory::Change::Nudged);
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTextBoard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc while a box is being edited is ignored here. With objects on the board, Esc asks
        // before discarding them, and No keeps the dialog open.
        if (editing_ >= 0)
            return;
        if (!editor_.objects.empty() &&
            QMessageBox::question(this, texts::ProgramTitle(), tr("此圖像已被修改，放棄變更嗎？"),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TTextBoard::BntOKClick() {
    EndTextEditing();
    if (!editor_.objects.empty()) {
        // The objects are flattened into the picture, with or without anti-aliasing, and converted
        // back to the source format.
        result_ = FlattenObjects(ImageEnV->picture(), editor_.objects, ChkAntialias->isChecked())
                      .convertToFormat(sourceFormat_);
        changed_ = true;
        // The objects are cleared and the view shows the flattened picture. With no objects,
        // result_ and changed_ stay untouched.
        editor_.objects.clear();
        editor_.selected = -1;
        ImageEnV->setPicture(result_);
    }
    accept();
}

// accept and reject both pass through done, so the styles are stored however the dialog closes.
void TTextBoard::done(int result) {
    // However the board closes, the tool styles are kept for the next time.
    EndTextEditing();
    controls_.AntiAlias = ChkAntialias->isChecked();
    // The shadow records are written into controls_ before controls_ is copied into the stored
    // settings.
    StoreShadowRecords(records_, controls_);
    stored_ = controls_;
    QDialog::done(result);
}

} // namespace kvc::board
