/*
 * Builds the floating text-style bar and turns each edit of its controls into a TextStyle passed
 * to the `applied` callback, together with the kind of change. ReadStyle fills the controls from
 * the text being edited while busy_ is set, so that filling them never comes back through Apply;
 * style() reads them back, using 16 points when the size box holds no usable number. typingSize_
 * tells a size picked from the list from a typed one: a picked size returns the keyboard to the
 * text through focusBack, while a typed one leaves it in the box. showEvent and changeEvent work
 * together to give the focus back when the window is activated as it appears.
 */
#include "text_options_win.h"

#include "editor/editor_art.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace kvc::board {

TTextOptionsWin::TTextOptionsWin(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    // Shown without taking the keyboard, but it takes it when clicked: sizes and font names
    // are typed here.
    setWindowTitle(tr("文字型態"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    // Each button is added to the row when it is made, so the order of the calls below is the
    // order of the controls from left to right.
    auto button = [this, row](const QString& text, const QString& hint, bool checkable) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(hint);
        b->setCheckable(checkable);
        row->addWidget(b);
        return b;
    };
    BntFont = button(QStringLiteral("A…"), tr("開啟字體對話框"), false);
    FontName = new QFontComboBox(this);
    FontName->setToolTip(tr("字體名稱"));
    FontName->setMaxVisibleItems(10);
    row->addWidget(FontName);
    FontSize = new QComboBox(this);
    FontSize->setEditable(true);
    FontSize->setToolTip(tr("字體大小"));
    FontSize->setInsertPolicy(QComboBox::NoInsert);
    // These are only suggestions. The box is editable, so any whole number above 0 can be typed,
    // and NoInsert keeps typed values out of the list.
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 48, 72})
        FontSize->addItem(QString::number(size));
    row->addWidget(FontSize);
    // Narrowed to just its arrows. Stepping it writes its value into the size box and applies that
    // size.
    FontSizeUpDown = new QSpinBox(this);
    FontSizeUpDown->setRange(1, 999);
    FontSizeUpDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    FontSizeUpDown->setFixedWidth(18);
    row->addWidget(FontSizeUpDown);
    BoldButton = button(QStringLiteral("B"), tr("粗體"), true);
    ItalicButton = button(QStringLiteral("I"), tr("斜體"), true);
    UnderlineButton = button(QStringLiteral("U"), tr("下劃線"), true);
    LeftAlign = button(QString(), tr("左對齊"), true);
    CenterAlign = button(QString(), tr("齊中"), true);
    RightAlign = button(QString(), tr("右對齊"), true);
    JustifyAlign = button(QString(), tr("兩端對齊"), true);
    LeftAlign->setIcon(MakeEditorIcon(EditorIcon::AlignLeft));
    CenterAlign->setIcon(MakeEditorIcon(EditorIcon::AlignCentre));
    RightAlign->setIcon(MakeEditorIcon(EditorIcon::AlignRight));
    JustifyAlign->setIcon(MakeEditorIcon(EditorIcon::Justify));
    // The group is exclusive, so only one alignment is checked at a time; style() tests Centre,
    // Right and Justify in turn and falls back to Left.
    auto* align = new QButtonGroup(this);
    for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign, JustifyAlign})
        align->addButton(b);
    ColorSelect = button(QString(), tr("字體顏色"), false);
    ColorSelect->setFixedSize(24, 20);
    ShowColour();

    connect(FontName, &QFontComboBox::activated, this, [this] { Apply(StyleChange::FontName); });
    // A size picked from the list gives the keyboard back to the text; a typed one keeps it in
    // the box, so typing can go on.
    FontSize->view()->installEventFilter(this);
    // Any keystroke in the box marks the size as typed; the mark is cleared when the list opens or
    // when editing of the box finishes.
    connect(FontSize->lineEdit(), &QLineEdit::textEdited, this, [this] { typingSize_ = true; });
    // picked is true when the list was opened before the choice, because the list's Show event
    // cleared typingSize_. After typing it is false, and the keyboard stays in the box.
    connect(FontSize, &QComboBox::activated, this, [this] {
        const bool picked = !typingSize_;
        Apply(StyleChange::Size);
        if (picked && focusBack)
            focusBack();
    });
    // Runs on Enter or when the box loses focus. An entry such as "abc" or "0" is cleared rather
    // than applied; a valid size is applied as a Size change, which does not move the focus.
    connect(FontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        typingSize_ = false;
        if (!TypedSize()) {
            FontSize->setEditText(QString()); // not a size: cleared, and the box keeps the focus
            return;
        }
        Apply(StyleChange::Size);
    });
    // ReadStyle sets this spin box while busy_ is set, and this guard stops that value from being
    // applied back to the text.
    connect(FontSizeUpDown, &QSpinBox::valueChanged, this, [this](int v) {
        if (busy_)
            return;
        FontSize->setEditText(QString::number(v));
        Apply(StyleChange::Size);
    });
    for (QToolButton* b : {BoldButton, ItalicButton, UnderlineButton})
        connect(b, &QToolButton::clicked, this, [this] { Apply(StyleChange::Styles); });
    for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign, JustifyAlign})
        connect(b, &QToolButton::clicked, this, [this] { Apply(StyleChange::Alignment); });
    // A cancelled colour dialog returns an invalid colour, so colour_ keeps its old value. The
    // colour is applied either way, and since Colour is not Size, Apply gives the focus back.
    connect(ColorSelect, &QToolButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(colour_, this);
        if (chosen.isValid())
            colour_ = chosen;
        ShowColour();
        Apply(StyleChange::Colour);
    });
    // The dialog opens on FontDialogPreset(), and cancelling leaves every control as it was. The
    // chosen font is loaded into the controls under busy_, then one Apply(All) sends the whole
    // style; colour and alignment keep their current values.
    connect(BntFont, &QToolButton::clicked, this, [this] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, FontDialogPreset(), this);
        if (!ok)
            return;
        busy_ = true;
        FontName->setCurrentFont(chosen);
        FontSize->setEditText(QString::number(chosen.pointSize()));
        BoldButton->setChecked(chosen.bold());
        ItalicButton->setChecked(chosen.italic());
        UnderlineButton->setChecked(chosen.underline());
        busy_ = false;
        Apply(StyleChange::All);
    });
    adjustSize();
}

// colour_ is shown as the button's background through a style sheet. QColor::name() gives #rrggbb,
// so any transparency is not shown.
void TTextOptionsWin::ShowColour() {
    ColorSelect->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid gray; }")
            .arg(colour_.name()));
}

// busy_ is set while the controls are filled: setValue on the spin box emits valueChanged, and the
// guard there stops it from applying the style. Checking one alignment button unchecks the others
// through the exclusive group.
void TTextOptionsWin::ReadStyle(const TextStyle& s) {
    busy_ = true;
    FontName->setCurrentFont(s.font);
    FontSize->setEditText(QString::number(s.font.pointSize()));
    FontSizeUpDown->setValue(s.font.pointSize());
    BoldButton->setChecked(s.font.bold());
    ItalicButton->setChecked(s.font.italic());
    UnderlineButton->setChecked(s.font.underline());
    colour_ = s.colour;
    ShowColour();
    switch (s.alignment) {
    case TextAlignment::Left:
        LeftAlign->setChecked(true);
        break;
    case TextAlignment::Centre:
        CenterAlign->setChecked(true);
        break;
    case TextAlignment::Right:
        RightAlign->setChecked(true);
        break;
    case TextAlignment::Justified:
        JustifyAlign->setChecked(true);
        break;
    }
    busy_ = false;
}

QFont TTextOptionsWin::FontDialogPreset() const {
    QFont font = style().font;
    // The dialog opens on 8 points when the size box holds no number (the text itself takes 16).
    font.setPointSize(TypedSize().value_or(8));
    return font;
}

// toInt fails on "12.5" or "abc", and "0" or "-5" fail the check above 0; each of these gives
// nullopt, while "12" gives 12.
std::optional<int> TTextOptionsWin::TypedSize() const {
    bool ok = false;
    const int size = FontSize->currentText().toInt(&ok);
    return ok && size > 0 ? std::optional<int>(size) : std::nullopt;
}

TextStyle TTextOptionsWin::style() const {
    TextStyle s;
    s.font = FontName->currentFont();
    // The fallback here is 16, unlike the 8 that FontDialogPreset uses.
    s.font.setPointSize(TypedSize().value_or(16));
    s.font.setBold(BoldButton->isChecked());
    s.font.setItalic(ItalicButton->isChecked());
    s.font.setUnderline(UnderlineButton->isChecked());
    s.colour = colour_;
    s.alignment = CenterAlign->isChecked()    ? TextAlignment::Centre
                  : RightAlign->isChecked()   ? TextAlignment::Right
                  : JustifyAlign->isChecked() ? TextAlignment::Justified
                                              : TextAlignment::Left;
    return s;
}

// While busy_ is set, changes come from ReadStyle or the font dialog filling the controls, so
// nothing is sent. Both callbacks may be unset.
void TTextOptionsWin::Apply(StyleChange change) {
    if (busy_)
        return;
    if (applied)
        applied(style(), change);
    // Typing in the size box goes on; anything else gives the keyboard back to the text.
    if (change != StyleChange::Size && focusBack)
        focusBack();
}

void TTextOptionsWin::showEvent(QShowEvent* event) {
    // Each show restarts the clock that changeEvent reads.
    shownAt_.start();
    QWidget::showEvent(event);
}

void TTextOptionsWin::changeEvent(QEvent* event) {
    // Window managers that focus every new window take the keyboard from the text as the window
    // appears: give it back. A click into the window later keeps it here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && shownAt_.isValid()) {
        // Only the first activation after a show is judged, because the timer is invalidated here.
        // If that activation comes within 1000 ms and no mouse button is down, it is taken as the
        // window manager's doing. A click leaves a button down, so the focus stays in the window.
        const bool justShown = shownAt_.elapsed() < 1000;
        shownAt_.invalidate();
        if (justShown && QGuiApplication::mouseButtons() == Qt::NoButton && focusBack)
            focusBack();
    }
    QWidget::changeEvent(event);
}

bool TTextOptionsWin::eventFilter(QObject* watched, QEvent* event) {
    // The list opening means the size is being picked, whatever was typed before.
    if (watched == FontSize->view() && event->type() == QEvent::Show)
        typingSize_ = false;
    return QWidget::eventFilter(watched, event);
}

void TTextOptionsWin::keyPressEvent(QKeyEvent* event) {
    // Esc calls escape only when it is set; otherwise the key gets the usual handling.
    if (event->key() == Qt::Key_Escape && escape) {
        escape();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kvc::board
