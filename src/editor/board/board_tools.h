#pragma once
// The drawing board's tools and option pages: which page a tool or an object shows, the
// template a tool gives new objects from the page controls, and what an object puts back into
// its page when it is selected. The controls' values are held in a TTextBoardSettings, whose
// properties match them one to one.

#include "base/system_helpers.h"
#include "board_object.h"
#include "board_settings.h"

#include <QtGlobal>

#include <array>
#include <optional>

namespace kvc::board {

enum class Tool {
    Select,
    Text,
    Pen,
    Line,
    OutlineRect,
    FilledRect,
    OutlineEllipse,
    FilledEllipse,
    Highlighter,
    Picture
};

// How a tool's pointer looks over the picture.
enum class ToolPointer { Arrow, Pen, Cross };

// The page controls whose values a tool's objects take, and which a selected object of the
// tool puts back (null: the tool has no such control).
struct ToolControls {
    settings_types::Colour TTextBoardSettings::*pen = nullptr;
    settings_types::Int TTextBoardSettings::*width = nullptr;
    settings_types::Int TTextBoardSettings::*opacity = nullptr;
    settings_types::Bool TTextBoardSettings::*shadow = nullptr;
    settings_types::Colour TTextBoardSettings::*fill = nullptr;
    settings_types::Bool TTextBoardSettings::*rounded = nullptr;
};

// The tools, one row each in the order of the board's tool column: the tool, its option page
// (0 the idle page), the kind of object it draws, the button's hint (translation context
// "kvc::board::TTextBoard") and picture, the letter that chooses it (with Shift for the filled
// shapes), its pointer and its page's controls. A new tool is a new row here, what it has of
// its own in TemplateFor and LoadObjectIntoControls, and its page.
struct ToolInfo {
    Tool tool;
    int page;
    ObjectKind kind;
    const char* hint;
    const char* glyph;
    char letter;
    bool shift;
    ToolPointer pointer;
    ToolControls controls;
};
inline constexpr std::array<ToolInfo, 10> kTools{{
    {Tool::Select,
     0,
     ObjectKind::Box,
     QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "選取物件"),
     "↖",
     'S',
     false,
     ToolPointer::Arrow,
     {}},
    {Tool::Text,
     1,
     ObjectKind::TextBox,
     QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "文字"),
     "T",
     'T',
     false,
     ToolPointer::Cross,
     {&TTextBoardSettings::TextBorderColor, &TTextBoardSettings::TextWeight,
      &TTextBoardSettings::TextTrans, &TTextBoardSettings::TextShadow,
      &TTextBoardSettings::TextBackgroundColor, &TTextBoardSettings::TextRoundCorner}},
    {Tool::Line,
     3,
     ObjectKind::Line,
     QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "直線"),
     "╱",
     'L',
     false,
     ToolPointer::Cross,
     {&TTextBoardSettings::SLineColor, &TTextBoardSettings::SLineWeight,
      &TTextBoardSettings::SLineTrans, &TTextBoardSettings::SLineShadow, nullptr, nullptr}},
    {Tool::Pen,
     2,
     ObjectKind::Polyline,
     QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "畫筆"),
     "✎",
     'P',
     false,
     ToolPointer::Pen,
     {&TTextBoardSettings::FreeHandColor, &TTextBoardSettings::FreeHandWeight,
      &TTextBoardSettings::FreeHandTrans, &TTextBoardSettings::FreeHandShadow, nullptr, nullptr}},
    {Tool::OutlineRect,
     4,
     ObjectKind::Box,
     QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "矩形 (僅邊框)"),
     "▭",
     'R',
     false,
     ToolPointer::Cross,
     {&TTextBoardSettings::RectColor, &TTextBoardSettings::RectWeight,
      &TTextBoardSettings::RectTrans, &TTextBoardSettings::RectShadow, nullptr,
      &TTextBoardSettings::RectRoundCorner}},
    {Tool::FilledRect,
     5,
     ObjectKind::Box,
     QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "矩形"),
     "■",
     'R',
     true,
     ToolPointer::Cross,
     {&TTextBoardSettings::Rect2FColor, &TTextBoardSettings::Rect2Weight,
      &TTextBoardSettings::Rect2Trans, &TTextBoardSettings::Rect2Shadow,
      &TTextBoardSettings::Rect2BColor, &TTextBoardSettings::Rect2RoundCorner}},
    {Tool::OutlineEllipse,
     6,
     ObjectKind::Ellipse,
     QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "橢圓 (僅邊框)"),
     "◯",
     'E',
     false,
     ToolPointer::Cross,
     {&TTextBoardSettings::EllipseColor, &TTextBoardSettings::EllipseWeight,
      &TTextBoardSettings::EllipseTrans, &TTextBoardSettings::EllipseShadow, nullptr, nullptr}},
    {Tool::FilledEllipse,
     7,
     ObjectKind::Ellipse,
     QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "橢圓"),
     "●",
     'E',
     true,
     ToolPointer::Cross,
     {&TTextBoardSettings::Ellipse2FColor, &TTextBoardSettings::Ellipse2Weight,
      &TTextBoardSettings::Ellipse2Trans, &TTextBoardSettings::Ellipse2Shadow,
      &TTextBoardSettings::Ellipse2BColor, nullptr}},
    {Tool::Highlighter,
     8,
     ObjectKind::Box,
     QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "高亮"),
     "▒",
     'H',
     false,
     ToolPointer::Cross,
     {nullptr, nullptr, &TTextBoardSettings::MarkerTrans, &TTextBoardSettings::MarkerShadow,
      &TTextBoardSettings::MarkerColor, nullptr}},
    {Tool::Picture,
     9,
     ObjectKind::Bitmap,
     QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "水印圖像"),
     "▣",
     'W',
     false,
     ToolPointer::Cross,
     {nullptr, nullptr, &TTextBoardSettings::WatermarkTrans, &TTextBoardSettings::WatermarkShadow,
      nullptr, nullptr}},
}};
const ToolInfo& ToolInfoOf(Tool tool);
// The tool of a letter key (upper case), with or without Shift; none for other keys.
std::optional<Tool> ToolOfLetter(char letter, bool shift);
// The tool whose page is `page` (0: the selection tool).
Tool ToolOfPage(int page);

// The nine shadow records, one per page that has a shadow: text, pen, line, outline
// rectangle, filled rectangle, outline ellipse, filled ellipse, highlight, watermark.
using ShadowRecords = std::array<ShadowParams, 9>;
ShadowRecords ShadowRecordsOf(const TTextBoardSettings& s);
void StoreShadowRecords(const ShadowRecords& records, TTextBoardSettings& s);

// Page 0 is the idle page; pages 1..9 belong to the tools from Text to Picture.
int PageOfTool(Tool tool);
int PageOfObject(const BoardObject& object);
// The shadow record (0..8) of a page 1..9.
inline int RecordOfPage(int page) {
    return page - 1;
}

// Opacity slider position 0..100 and transparency 0..255.
int TransparencyOfOpacity(int opacity);
int OpacityOfTransparency(int transparency);

// The style a new object of `tool` gets from the page controls. The picture's own pixels are
// set by the caller.
BoardObject TemplateFor(Tool tool, const TTextBoardSettings& controls,
                        const ShadowRecords& records);

// A selected object shows its style in its page: the controls and the page's shadow record
// take its values.
void LoadObjectIntoControls(const BoardObject& object, TTextBoardSettings& controls,
                            ShadowRecords& records);

// Applies the controls of the object's page to it, as a change of any of them does: the
// geometry, text and picture stay.
void ApplyControlsToObject(const TTextBoardSettings& controls, const ShadowRecords& records,
                           BoardObject& object);

QColor QColorOf(TColor colour);
TColor ColourOf(const QColor& colour);

} // namespace kvc::board
