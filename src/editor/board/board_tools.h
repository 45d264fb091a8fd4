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
#include <span>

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
// One control of an option page, in the order the page shows them, with the settings property
// it shows and changes. Texts are translated in the context "kvc::board::TTextBoard".
struct PageControl {
    enum class Kind {
        Label,   // `caption`; named when `name` is given
        Colour,  // a colour button: `colour`, its hint `caption`
        Number,  // a number field: `number` from `low` to `high`
        Box,     // a check box: `flag`, its caption `caption`
        Opacity, // "不透明度:" and a slider 0..100: `number`
        Shadow   // the shadow box `flag` and its settings button `button`
    };
    Kind kind;
    const char* name = nullptr;
    const char* caption = nullptr;
    settings_types::Colour TTextBoardSettings::*colour = nullptr;
    settings_types::Int TTextBoardSettings::*number = nullptr;
    settings_types::Bool TTextBoardSettings::*flag = nullptr;
    int low = 0, high = 0;
    const char* button = nullptr;
};

// The option pages, one per tool row's `page`: the title and the controls.
struct ToolPage {
    const char* title;
    std::span<const PageControl> controls;
};

namespace pages {
using K = PageControl::Kind;
using S = TTextBoardSettings;
inline constexpr PageControl kIdle[] = {
    {K::Label, nullptr,
     QT_TRANSLATE_NOOP("kvc::board::TTextBoard",
                       "此工具可讓你在圖像上擺放文字、線條、矩形、橢圓形、高亮區和水印")}};
inline constexpr PageControl kText[] = {
    {K::Box, "ChkTextBackground", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "背景"), nullptr,
     nullptr, &S::TextChkBackground},
    {K::Colour, "TextBorderColor", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "邊框彩色"),
     &S::TextBorderColor},
    {K::Colour, "TextBackgroundColor", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "背景彩色"),
     &S::TextBackgroundColor},
    {K::Label, "TextWeightLabel", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "邊框:")},
    {K::Number, "TextWeight", nullptr, nullptr, &S::TextWeight, nullptr, 0, 60},
    {K::Box, "TextRoundCorner", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "圓角"), nullptr,
     nullptr, &S::TextRoundCorner},
    {K::Label, nullptr, QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "行距:")},
    {K::Number, "TextSpace", nullptr, nullptr, &S::TextSpace, nullptr, 0, 60},
    {K::Opacity, "TextTrans", nullptr, nullptr, &S::TextTrans},
    {K::Shadow, "TextShadow", nullptr, nullptr, nullptr, &S::TextShadow, 0, 0,
     "BntTextShadowSettings"}};
inline constexpr PageControl kPen[] = {
    {K::Label, nullptr, QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "彩色:")},
    {K::Colour, "FreeHandColor", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "線條彩色"),
     &S::FreeHandColor},
    {K::Label, nullptr, QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "寬度:")},
    {K::Number, "FreeHandWeight", nullptr, nullptr, &S::FreeHandWeight, nullptr, 1, 60},
    {K::Opacity, "FreeHandTrans", nullptr, nullptr, &S::FreeHandTrans},
    {K::Shadow, "FreeHandShadow", nullptr, nullptr, nullptr, &S::FreeHandShadow, 0, 0,
     "BntFreehandShadowSettings"}};
inline constexpr PageControl kLine[] = {
    {K::Label, nullptr, QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "彩色:")},
    {K::Colour, "SLineColor", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "線條彩色"),
     &S::SLineColor},
    {K::Label, nullptr, QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "寬度:")},
    {K::Number, "SLineWeight", nullptr, nullptr, &S::SLineWeight, nullptr, 1, 60},
    {K::Box, "SLineArrow", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "箭頭"), nullptr, nullptr,
     &S::SLineArrow},
    {K::Opacity, "SLineTrans", nullptr, nullptr, &S::SLineTrans},
    {K::Shadow, "SLineShadow", nullptr, nullptr, nullptr, &S::SLineShadow, 0, 0,
     "BntSLineShadowSettings"}};
inline constexpr PageControl kOutlineRect[] = {
    {K::Colour, "RectColor", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "邊框彩色"),
     &S::RectColor},
    {K::Label, nullptr, QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "邊框:")},
    {K::Number, "RectWeight", nullptr, nullptr, &S::RectWeight, nullptr, 1, 60},
    {K::Box, "RectRoundCorner", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "圓角"), nullptr,
     nullptr, &S::RectRoundCorner},
    {K::Opacity, "RectTrans", nullptr, nullptr, &S::RectTrans},
    {K::Shadow, "RectShadow", nullptr, nullptr, nullptr, &S::RectShadow, 0, 0,
     "BntRectShadowSettings"}};
inline constexpr PageControl kFilledRect[] = {
    {K::Colour, "Rect2FColor", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "邊框彩色"),
     &S::Rect2FColor},
    {K::Colour, "Rect2BColor", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "背景彩色"),
     &S::Rect2BColor},
    {K::Label, nullptr, QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "邊框:")},
    {K::Number, "Rect2Weight", nullptr, nullptr, &S::Rect2Weight, nullptr, 0, 60},
    {K::Box, "Rect2RoundCorner", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "圓角"), nullptr,
     nullptr, &S::Rect2RoundCorner},
    {K::Opacity, "Rect2Trans", nullptr, nullptr, &S::Rect2Trans},
    {K::Shadow, "Rect2Shadow", nullptr, nullptr, nullptr, &S::Rect2Shadow, 0, 0,
     "BntRect2ShadowSettings"}};
inline constexpr PageControl kOutlineEllipse[] = {
    {K::Colour, "EllipseColor", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "邊框彩色"),
     &S::EllipseColor},
    {K::Label, nullptr, QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "邊框:")},
    {K::Number, "EllipseWeight", nullptr, nullptr, &S::EllipseWeight, nullptr, 1, 60},
    {K::Opacity, "EllipseTrans", nullptr, nullptr, &S::EllipseTrans},
    {K::Shadow, "EllipseShadow", nullptr, nullptr, nullptr, &S::EllipseShadow, 0, 0,
     "BntEllipseShadowSettings"}};
inline constexpr PageControl kFilledEllipse[] = {
    {K::Colour, "Ellipse2FColor", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "邊框彩色"),
     &S::Ellipse2FColor},
    {K::Colour, "Ellipse2BColor", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "背景彩色"),
     &S::Ellipse2BColor},
    {K::Label, nullptr, QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "邊框:")},
    {K::Number, "Ellipse2Weight", nullptr, nullptr, &S::Ellipse2Weight, nullptr, 0, 60},
    {K::Opacity, "Ellipse2Trans", nullptr, nullptr, &S::Ellipse2Trans},
    {K::Shadow, "Ellipse2Shadow", nullptr, nullptr, nullptr, &S::Ellipse2Shadow, 0, 0,
     "BntEllipse2ShadowSettings"}};
inline constexpr PageControl kHighlight[] = {
    {K::Colour, "MarkerColor", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "高亮彩色"),
     &S::MarkerColor},
    {K::Opacity, "MarkerTrans", nullptr, nullptr, &S::MarkerTrans},
    {K::Shadow, "MarkerShadow", nullptr, nullptr, nullptr, &S::MarkerShadow, 0, 0,
     "BntMarkerShadowSettings"}};
inline constexpr PageControl kWatermark[] = {
    {K::Box, "WatermarkBackground", QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "背景"), nullptr,
     nullptr, &S::WatermarkBackground},
    {K::Opacity, "WatermarkTrans", nullptr, nullptr, &S::WatermarkTrans},
    {K::Shadow, "WatermarkShadow", nullptr, nullptr, nullptr, &S::WatermarkShadow, 0, 0,
     "BntWatermarkShadowSettings"}};
} // namespace pages

// The pages in the order of the tool rows' `page`: 0 the idle page, then Text to Picture.
inline constexpr std::array<ToolPage, 10> kToolPages{{
    {QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "就緒"), pages::kIdle},
    {QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "文字 (提示: 在文字物件上雙擊可以編輯其內容)"),
     pages::kText},
    {QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "畫筆"), pages::kPen},
    {QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "直線"), pages::kLine},
    {QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "矩形 (僅邊框)"), pages::kOutlineRect},
    {QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "矩形"), pages::kFilledRect},
    {QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "橢圓 (僅邊框)"), pages::kOutlineEllipse},
    {QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "橢圓"), pages::kFilledEllipse},
    {QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "高亮"), pages::kHighlight},
    {QT_TRANSLATE_NOOP("kvc::board::TTextBoard", "水印"), pages::kWatermark},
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
