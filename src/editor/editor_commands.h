/*
 * Declares every editor command as an enumerator and a constexpr table with one row per command. A
 * row is found by indexing the table with the enumerator, and a compile-time check ties each row's
 * position to its command. Captions are marked for translation but stored as source text, and keys
 * are stored as combined integers.
 */
#pragma once
// The editor's commands, one row each: the name its action carries, its caption (translation
// context "kvc::TimgFrame") and its key. The menus, the context menus and the button bar list
// commands of this table, and what each does is the frame's `Run` for it, a switch the
// compiler makes cover every command: a new command is a new enumerator, its row, and its case.

#include <QCoreApplication>
#include <QKeySequence>

#include <array>
#include <cstddef>

namespace kvc {

// An enumerator's value is its row's index in kEditorCommands, so adding or moving one means
// adding or moving its row at the same place.
enum class EditorCommand {
    Open,
    SaveAs,
    SaveSelectionAs,
    PopSaveSelectionAs,
    Email,
    Print,
    Close,
    Undo,
    Redo,
    SelectAll,
    SelectNone,
    PopSelectNone,
    SelectionSize,
    InvertSelection,
    ZoomToSelection,
    // Crop has the bare X key, while Cut has Ctrl+X.
    Crop,
    Cut,
    Copy,
    Paste,
    // Shares its caption with Paste, but only this row carries Ctrl+V; Paste has no key.
    PasteQuiet,
    // None of the Bnt rows has a key. BntCrop, BntCut and BntPaste share their captions with Crop,
    // Cut and Paste.
    BntCrop,
    BntCut,
    BntPaste,
    Delete,
    // These four rows carry bare letter keys with no modifier: L, R, H and V.
    RotateLeft,
    RotateRight,
    FlipHorizontally,
    FlipVertically,
    Resize,
    BntResize,
    CanvasSize,
    ExpandCanvas,
    // Unlike the other Pop rows it has a key, Ctrl+Shift+U, while ExpandCanvas has Ctrl+E and
    // CanvasSize has Ctrl+U.
    PopExpandCanvas,
    BCG,
    HSL,
    RGB,
    SharpenBlur,
    Transparency,
    Draw,
    BntDraw,
    Caption,
    BntText,
    // Has the bare T key and the same caption as BntDraw.
    PopText,
    Edge,
    BntEdge,
    Gray,
    Sepia,
    Negative,
    // ZoomIn and ZoomOut have no key in the table; the "+" and "-" appear only in their captions.
    ZoomIn,
    ZoomOut,
    ActualSize,
    FitToWindow,
    // Zoom100 to Zoom900 take the digit keys 1 to 9, and their captions are literal percentages,
    // not marked for translation.
    Zoom100,
    Zoom200,
    Zoom300,
    Zoom400,
    Zoom500,
    Zoom600,
    Zoom700,
    Zoom800,
    Zoom900,
    // The four selection modes have no keys in the table.
    SelectMode0,
    SelectMode1,
    SelectMode2,
    SelectMode3,
    Settings,
    Help,
    About,
    // Count is the number of commands and sizes the table; it has no row of its own.
    Count
};

struct EditorCommandInfo {
    EditorCommand command;
    // The enumerator's own spelling, made by the table's macro: "SaveAs" for SaveAs.
    const char* name;
    // Untranslated source text. Most rows mark it in context kvc::TimgFrame, but "Email" and the
    // zoom percentages are plain strings.
    const char* caption;
    int key; // a key combination; 0: none
};

namespace editor_command_keys {
// Each helper combines modifiers and key into one int to fit the row's key field: Ctrl(Qt::Key_O)
// is Ctrl+O.
constexpr int Ctrl(Qt::Key k) {
    return (Qt::CTRL | k).toCombined();
}
constexpr int CtrlShift(Qt::Key k) {
    return (Qt::CTRL | Qt::SHIFT | k).toCombined();
}
constexpr int Alt(Qt::Key k) {
    return (Qt::ALT | k).toCombined();
}
} // namespace editor_command_keys

// Turns the id into the name by stringising it, so a row's name always matches its enumerator.
#define KVC_EDITOR_COMMAND(id, caption, key)                                                       \
    { EditorCommand::id, #id, caption, key }
// The size comes from Count. Extra rows fail to compile. A missing row leaves a trailing row
// value-initialised, with command Open and null strings, which EditorCommandsInOrder then rejects.
inline constexpr std::array<EditorCommandInfo, std::size_t(EditorCommand::Count)> kEditorCommands{{
    // clang-format off
    KVC_EDITOR_COMMAND(Open, QT_TRANSLATE_NOOP("kvc::TimgFrame", "開啟"), editor_command_keys::Ctrl(Qt::Key_O)),
    KVC_EDITOR_COMMAND(SaveAs, QT_TRANSLATE_NOOP("kvc::TimgFrame", "另存為"), editor_command_keys::Ctrl(Qt::Key_S)),
    KVC_EDITOR_COMMAND(SaveSelectionAs, QT_TRANSLATE_NOOP("kvc::TimgFrame", "選區另存為"), editor_command_keys::Alt(Qt::Key_S)),
    KVC_EDITOR_COMMAND(PopSaveSelectionAs, QT_TRANSLATE_NOOP("kvc::TimgFrame", "選區另存為..."), 0),
    KVC_EDITOR_COMMAND(Email, "Email", 0),
    KVC_EDITOR_COMMAND(Print, QT_TRANSLATE_NOOP("kvc::TimgFrame", "列印"), editor_command_keys::Ctrl(Qt::Key_P)),
    KVC_EDITOR_COMMAND(Close, QT_TRANSLATE_NOOP("kvc::TimgFrame", "關閉"), editor_command_keys::Alt(Qt::Key_X)),
    KVC_EDITOR_COMMAND(Undo, QT_TRANSLATE_NOOP("kvc::TimgFrame", "復原"), editor_command_keys::Ctrl(Qt::Key_Z)),
    KVC_EDITOR_COMMAND(Redo, QT_TRANSLATE_NOOP("kvc::TimgFrame", "重做"), editor_command_keys::Ctrl(Qt::Key_Y)),
    KVC_EDITOR_COMMAND(SelectAll, QT_TRANSLATE_NOOP("kvc::TimgFrame", "選取全部"), editor_command_keys::Ctrl(Qt::Key_A)),
    KVC_EDITOR_COMMAND(SelectNone, QT_TRANSLATE_NOOP("kvc::TimgFrame", "全部不選"), editor_command_keys::Ctrl(Qt::Key_D)),
    KVC_EDITOR_COMMAND(PopSelectNone, QT_TRANSLATE_NOOP("kvc::TimgFrame", "取消選取"), 0),
    KVC_EDITOR_COMMAND(SelectionSize, QT_TRANSLATE_NOOP("kvc::TimgFrame", "選取大小"), editor_command_keys::Ctrl(Qt::Key_K)),
    KVC_EDITOR_COMMAND(InvertSelection, QT_TRANSLATE_NOOP("kvc::TimgFrame", "反向選取"), editor_command_keys::CtrlShift(Qt::Key_I)),
    KVC_EDITOR_COMMAND(ZoomToSelection, QT_TRANSLATE_NOOP("kvc::TimgFrame", "縮放選區"), 0),
    KVC_EDITOR_COMMAND(Crop, QT_TRANSLATE_NOOP("kvc::TimgFrame", "裁剪"), Qt::Key_X),
    KVC_EDITOR_COMMAND(Cut, QT_TRANSLATE_NOOP("kvc::TimgFrame", "剪切"), editor_command_keys::Ctrl(Qt::Key_X)),
    KVC_EDITOR_COMMAND(Copy, QT_TRANSLATE_NOOP("kvc::TimgFrame", "複製"), editor_command_keys::Ctrl(Qt::Key_C)),
    KVC_EDITOR_COMMAND(Paste, QT_TRANSLATE_NOOP("kvc::TimgFrame", "貼上"), 0),
    KVC_EDITOR_COMMAND(PasteQuiet, QT_TRANSLATE_NOOP("kvc::TimgFrame", "貼上"), editor_command_keys::Ctrl(Qt::Key_V)),
    KVC_EDITOR_COMMAND(BntCrop, QT_TRANSLATE_NOOP("kvc::TimgFrame", "裁剪"), 0),
    KVC_EDITOR_COMMAND(BntCut, QT_TRANSLATE_NOOP("kvc::TimgFrame", "剪切"), 0),
    KVC_EDITOR_COMMAND(BntPaste, QT_TRANSLATE_NOOP("kvc::TimgFrame", "貼上"), 0),
    KVC_EDITOR_COMMAND(Delete, QT_TRANSLATE_NOOP("kvc::TimgFrame", "移除"), Qt::Key_Delete),
    KVC_EDITOR_COMMAND(RotateLeft, QT_TRANSLATE_NOOP("kvc::TimgFrame", "向左旋轉"), Qt::Key_L),
    KVC_EDITOR_COMMAND(RotateRight, QT_TRANSLATE_NOOP("kvc::TimgFrame", "向右旋轉"), Qt::Key_R),
    KVC_EDITOR_COMMAND(FlipHorizontally, QT_TRANSLATE_NOOP("kvc::TimgFrame", "水平翻轉"), Qt::Key_H),
    KVC_EDITOR_COMMAND(FlipVertically, QT_TRANSLATE_NOOP("kvc::TimgFrame", "垂直翻轉"), Qt::Key_V),
    KVC_EDITOR_COMMAND(Resize, QT_TRANSLATE_NOOP("kvc::TimgFrame", "調整大小"), editor_command_keys::Ctrl(Qt::Key_R)),
    KVC_EDITOR_COMMAND(BntResize, QT_TRANSLATE_NOOP("kvc::TimgFrame", "調整大小"), 0),
    KVC_EDITOR_COMMAND(CanvasSize, QT_TRANSLATE_NOOP("kvc::TimgFrame", "畫布大小"), editor_command_keys::Ctrl(Qt::Key_U)),
    KVC_EDITOR_COMMAND(ExpandCanvas, QT_TRANSLATE_NOOP("kvc::TimgFrame", "擴大畫布"), editor_command_keys::Ctrl(Qt::Key_E)),
    KVC_EDITOR_COMMAND(PopExpandCanvas, QT_TRANSLATE_NOOP("kvc::TimgFrame", "擴大畫布"), editor_command_keys::CtrlShift(Qt::Key_U)),
    KVC_EDITOR_COMMAND(BCG, QT_TRANSLATE_NOOP("kvc::TimgFrame", "亮度 對比度 灰階"), editor_command_keys::Ctrl(Qt::Key_B)),
    KVC_EDITOR_COMMAND(HSL, QT_TRANSLATE_NOOP("kvc::TimgFrame", "色度 飽和度 明度"), 0),
    KVC_EDITOR_COMMAND(RGB, QT_TRANSLATE_NOOP("kvc::TimgFrame", "RGB 層級"), editor_command_keys::Ctrl(Qt::Key_L)),
    KVC_EDITOR_COMMAND(SharpenBlur, QT_TRANSLATE_NOOP("kvc::TimgFrame", "銳化 / 模糊"), editor_command_keys::CtrlShift(Qt::Key_S)),
    KVC_EDITOR_COMMAND(Transparency, QT_TRANSLATE_NOOP("kvc::TimgFrame", "實行背景透明"), editor_command_keys::Ctrl(Qt::Key_T)),
    KVC_EDITOR_COMMAND(Draw, QT_TRANSLATE_NOOP("kvc::TimgFrame", "繪製文字、線條 ..."), Qt::Key_D),
    KVC_EDITOR_COMMAND(BntDraw, QT_TRANSLATE_NOOP("kvc::TimgFrame", "繪畫"), 0),
    KVC_EDITOR_COMMAND(Caption, QT_TRANSLATE_NOOP("kvc::TimgFrame", "題注"), Qt::Key_N),
    KVC_EDITOR_COMMAND(BntText, QT_TRANSLATE_NOOP("kvc::TimgFrame", "題注"), 0),
    KVC_EDITOR_COMMAND(PopText, QT_TRANSLATE_NOOP("kvc::TimgFrame", "繪畫"), Qt::Key_T),
    KVC_EDITOR_COMMAND(Edge, QT_TRANSLATE_NOOP("kvc::TimgFrame", "邊緣 / 水印"), Qt::Key_G),
    KVC_EDITOR_COMMAND(BntEdge, QT_TRANSLATE_NOOP("kvc::TimgFrame", "邊緣"), 0),
    KVC_EDITOR_COMMAND(Gray, QT_TRANSLATE_NOOP("kvc::TimgFrame", "灰階級"), 0),
    KVC_EDITOR_COMMAND(Sepia, QT_TRANSLATE_NOOP("kvc::TimgFrame", "深褐色"), 0),
    KVC_EDITOR_COMMAND(Negative, QT_TRANSLATE_NOOP("kvc::TimgFrame", "負片"), 0),
    KVC_EDITOR_COMMAND(ZoomIn, QT_TRANSLATE_NOOP("kvc::TimgFrame", "拉近   +"), 0),
    KVC_EDITOR_COMMAND(ZoomOut, QT_TRANSLATE_NOOP("kvc::TimgFrame", "拉遠   -"), 0),
    KVC_EDITOR_COMMAND(ActualSize, QT_TRANSLATE_NOOP("kvc::TimgFrame", "實際大小"), Qt::Key_A),
    KVC_EDITOR_COMMAND(FitToWindow, QT_TRANSLATE_NOOP("kvc::TimgFrame", "適合視窗"), Qt::Key_B),
    KVC_EDITOR_COMMAND(Zoom100, "100%", Qt::Key_1),
    KVC_EDITOR_COMMAND(Zoom200, "200%", Qt::Key_2),
    KVC_EDITOR_COMMAND(Zoom300, "300%", Qt::Key_3),
    KVC_EDITOR_COMMAND(Zoom400, "400%", Qt::Key_4),
    KVC_EDITOR_COMMAND(Zoom500, "500%", Qt::Key_5),
    KVC_EDITOR_COMMAND(Zoom600, "600%", Qt::Key_6),
    KVC_EDITOR_COMMAND(Zoom700, "700%", Qt::Key_7),
    KVC_EDITOR_COMMAND(Zoom800, "800%", Qt::Key_8),
    KVC_EDITOR_COMMAND(Zoom900, "900%", Qt::Key_9),
    KVC_EDITOR_COMMAND(SelectMode0, QT_TRANSLATE_NOOP("kvc::TimgFrame", "拖曳"), 0),
    KVC_EDITOR_COMMAND(SelectMode1, QT_TRANSLATE_NOOP("kvc::TimgFrame", "矩形"), 0),
    KVC_EDITOR_COMMAND(SelectMode2, QT_TRANSLATE_NOOP("kvc::TimgFrame", "圓形"), 0),
    KVC_EDITOR_COMMAND(SelectMode3, QT_TRANSLATE_NOOP("kvc::TimgFrame", "手繪"), 0),
    KVC_EDITOR_COMMAND(Settings, QT_TRANSLATE_NOOP("kvc::TimgFrame", "設定"), Qt::Key_F12),
    KVC_EDITOR_COMMAND(Help, QT_TRANSLATE_NOOP("kvc::TimgFrame", "幫助"), Qt::Key_F1),
    KVC_EDITOR_COMMAND(About, QT_TRANSLATE_NOOP("kvc::TimgFrame", "關於"), 0),
    // clang-format on
}};
#undef KVC_EDITOR_COMMAND

// The row of a command; the table is in the enumeration's order (the build checks it).
constexpr const EditorCommandInfo& EditorCommandOf(EditorCommand c) {
    // Plain indexing, correct only because of the order check below.
    return kEditorCommands[std::size_t(c)];
}
// Compares each row's command with its position. It runs at compile time, so one misplaced row
// makes it false.
constexpr bool EditorCommandsInOrder() {
    for (std::size_t i = 0; i < kEditorCommands.size(); ++i)
        if (std::size_t(kEditorCommands[i].command) != i)
            return false;
    return true;
}
// A row out of order or missing stops the build here, rather than EditorCommandOf quietly
// returning another command's row.
static_assert(EditorCommandsInOrder(), "kEditorCommands must follow EditorCommand's order");

} // namespace kvc
