/*
 * Maps between the board's tools, option pages and drawn objects by searching the kTools table,
 * and moves style values between the page controls held in a TTextBoardSettings and a BoardObject.
 * TemplateFor builds a new object's style through the member pointers in the tool's row and then
 * adds what each tool has of its own. LoadObjectIntoControls goes the other way for a selected
 * object, and ApplyControlsToObject reuses TemplateFor so a changed control restyles an existing
 * object by the same rules. Shadow values travel separately, as nine records indexed by page minus
 * one.
 */
#include "board_tools.h"

#include <cmath>

namespace kvc::board {
namespace {

// Only `enabled` comes from the page's shadow box; offsets, blur and intensity come from the
// page's record.
SoftShadow ShadowOf(const ShadowParams& p, bool enabled) {
    return {enabled, double(p.blur), p.horizontal, p.vertical, p.intensity};
}

// The reverse of ShadowOf without the enabled flag; the radius is rounded to a whole number, so
// 2.5 is stored as 3.
ShadowParams ParamsOf(const SoftShadow& s) {
    return {s.offsetX, s.offsetY, int(std::lround(s.radius)), s.intensity};
}

} // namespace

QColor QColorOf(TColor colour) {
    return ColorToQColor(colour);
}

TColor ColourOf(const QColor& colour) {
    return RgbToColor(colour.rgb());
}

ShadowRecords ShadowRecordsOf(const TTextBoardSettings& s) {
    // Index order is page order minus one, as RecordOfPage expects: 0 is the Text page, 8 the
    // Watermark page.
    return {TextToShadowParams(s.TextShadowValue),     TextToShadowParams(s.FreehandShadowValue),
            TextToShadowParams(s.SlineShadowValue),    TextToShadowParams(s.RectShadowValue),
            TextToShadowParams(s.Rect2ShadowValue),    TextToShadowParams(s.EllipseShadowValue),
            TextToShadowParams(s.Ellipse2ShadowValue), TextToShadowParams(s.MarkerShadowValue),
            TextToShadowParams(s.WatermarkShadowValue)};
}

void StoreShadowRecords(const ShadowRecords& r, TTextBoardSettings& s) {
    QString* values[9] = {&s.TextShadowValue,     &s.FreehandShadowValue, &s.SlineShadowValue,
                          &s.RectShadowValue,     &s.Rect2ShadowValue,    &s.EllipseShadowValue,
                          &s.Ellipse2ShadowValue, &s.MarkerShadowValue,   &s.WatermarkShadowValue};
    for (size_t i = 0; i < 9; ++i)
        *values[i] = ShadowParamsToText(r[i]);
}

const ToolInfo& ToolInfoOf(Tool tool) {
    for (const ToolInfo& t : kTools)
        if (t.tool == tool)
            return t;
    // Reached only for a value missing from the table; the first row is the selection tool.
    return kTools.front();
}

// The first pass needs an exact Shift match, so Shift+R finds FilledRect; the second lets Shift+T
// still find Text, which has no shifted row.
std::optional<Tool> ToolOfLetter(char letter, bool shift) {
    for (const ToolInfo& t : kTools)
        if (t.letter == letter && t.shift == shift)
            return t.tool;
    // A letter without a filled variant chooses its tool with Shift as well.
    if (shift)
        for (const ToolInfo& t : kTools)
            if (t.letter == letter && !t.shift)
                return t.tool;
    return std::nullopt;
}

Tool ToolOfPage(int page) {
    for (const ToolInfo& t : kTools)
        if (t.page == page)
            return t.tool;
    return Tool::Select;
}

int PageOfTool(Tool tool) {
    return ToolInfoOf(tool).page;
}

int PageOfObject(const BoardObject& o) {
    switch (o.kind) {
    case ObjectKind::TextBox:
        return 1;
    case ObjectKind::Polyline:
        return 2;
    case ObjectKind::Line:
        return 3;
    case ObjectKind::Box:
        // highlight is tested first, so a highlight box reports page 8 whatever its brush.
        return o.highlight ? 8 : o.brushSolid ? 5 : 4;
    case ObjectKind::Ellipse:
        return o.brushSolid ? 7 : 6;
    case ObjectKind::Bitmap:
        return 9;
    }
    return 0;
}

int TransparencyOfOpacity(int opacity) {
    // E.g. 50 gives 50 * 255 / 100.0 = 127.5, rounded to 128; input is clamped first, so 150 gives
    // 255.
    return int(std::lround(std::clamp(opacity, 0, 100) * 255 / 100.0));
}

int OpacityOfTransparency(int transparency) {
    // The reverse scale: 128 gives 12800 / 255.0 ≈ 50.2, rounded to 50, so slider value 50 comes
    // back unchanged.
    return int(std::lround(std::clamp(transparency, 0, 255) * 100 / 255.0));
}

BoardObject TemplateFor(Tool tool, const TTextBoardSettings& c, const ShadowRecords& r) {
    BoardObject o;
    o.highlight = false;
    o.penSolid = true;
    const ToolInfo& info = ToolInfoOf(tool);
    // The idle page has no controls, so the selection tool's template is the BoardObject defaults
    // with only these two fields set.
    if (info.page == 0)
        return o;
    // What the tool's page controls give, as the tools' table names them.
    const ToolControls& k = info.controls;
    o.kind = info.kind;
    if (k.pen)
        o.penColour = QColorOf(c.*k.pen);
    if (k.width)
        o.penWidth = c.*k.width;
    // A tool without an opacity control is fully opaque: 100 gives 255.
    o.transparency = TransparencyOfOpacity(k.opacity ? c.*k.opacity : 100);
    // The shadow is on only when the tool has a shadow box and that box is checked.
    o.shadow = ShadowOf(r[size_t(RecordOfPage(info.page))], k.shadow && c.*k.shadow);
    if (k.fill) {
        o.brushColour = QColorOf(c.*k.fill);
        o.brushSolid = true;
    }
    if (k.rounded)
        o.name = c.*k.rounded ? kRoundName : QString();
    // What some tools have of their own.
    switch (tool) {
    case Tool::Select:
    case Tool::Pen:
    case Tool::OutlineRect:
    case Tool::OutlineEllipse:
        break;
    case Tool::Text:
        // A border width of 0 turns off both the pen and the border.
        o.penSolid = c.TextWeight > 0;
        o.borderColour = QColorOf(c.TextBorderColor);
        o.borderSolid = c.TextWeight > 0;
        o.brushSolid = c.TextChkBackground;
        o.font = QFont(c.TextFontName);
        // A size of 0 or less falls back to 14 points.
        o.font.setPointSize(c.TextSize > 0 ? c.TextSize : 14);
        o.font.setBold(c.TextBold);
        o.font.setItalic(c.TextItalic);
        o.font.setUnderline(c.TextUnderline);
        o.fontColour = QColorOf(c.TextColor);
        // 0, 1 and 2 give Left, Centre and Right; any other value, negative included, gives
        // Justified.
        o.alignment = c.TextAlign == 0   ? TextAlignment::Left
                      : c.TextAlign == 1 ? TextAlignment::Centre
                      : c.TextAlign == 2 ? TextAlignment::Right
                                         : TextAlignment::Justified;
        o.lineSpacing = c.TextSpace;
        o.setRect(QRect(0, 0, 200, 80));
        break;
    case Tool::Line:
        o.brushColour = o.penColour; // the arrow head is filled in the line's colour
        o.brushSolid = true;
        o.arrow = c.SLineArrow;
        break;
    case Tool::FilledRect:
    case Tool::FilledEllipse:
        // penWidth already holds the page's width control here, so this tests the chosen width.
        o.penSolid = o.penWidth > 0; // width 0: no outline
        break;
    case Tool::Highlighter:
        // The highlighter has no pen controls, so these fixed values stand in; its colour reaches
        // the object as brushColour through the fill control.
        o.penColour = QColorOf(clRed);
        o.penWidth = 3;
        o.highlight = true;
        break;
    case Tool::Picture:
        o.penColour = QColorOf(clBlack);
        o.penWidth = 0;
        o.penSolid = false;
        o.brushSolid = c.WatermarkBackground;
        break;
    }
    return o;
}

void LoadObjectIntoControls(const BoardObject& o, TTextBoardSettings& c, ShadowRecords& r) {
    const int page = PageOfObject(o);
    if (page < 1 || page > 9)
        return;
    // The tool comes from the page, not the kind, so a filled box loads into the FilledRect
    // controls rather than the outline ones.
    const Tool tool = ToolOfPage(page);
    const ToolControls& k = ToolInfoOf(tool).controls;
    if (k.pen)
        c.*k.pen = ColourOf(o.penColour);
    if (k.width)
        c.*k.width = o.penWidth;
    if (k.opacity)
        c.*k.opacity = OpacityOfTransparency(o.transparency);
    if (k.shadow)
        c.*k.shadow = o.shadow.enabled;
    if (k.fill)
        c.*k.fill = ColourOf(o.brushColour);
    if (k.rounded)
        c.*k.rounded = o.rounded();
    switch (tool) {
    case Tool::Text:
        c.TextBorderColor = ColourOf(o.borderColour);
        c.TextChkBackground = o.brushSolid;
        c.TextSpace = o.lineSpacing;
        break;
    case Tool::Line:
        c.SLineArrow = o.arrow;
        break;
    case Tool::Picture:
        c.WatermarkBackground = o.brushSolid;
        break;
    default:
        break;
    }
    // The record is written even when the shadow is off, so the object's shadow settings are kept
    // in the page's record.
    r[size_t(RecordOfPage(page))] = ParamsOf(o.shadow);
}

void ApplyControlsToObject(const TTextBoardSettings& c, const ShadowRecords& r, BoardObject& o) {
    const int page = PageOfObject(o);
    if (page == 0)
        return;
    // Copying only these style fields from a full template keeps this in step with TemplateFor,
    // while the object's kind, geometry, text, font, alignment and picture stay.
    const BoardObject style = TemplateFor(ToolOfPage(page), c, r);
    o.penColour = style.penColour;
    o.penWidth = style.penWidth;
    o.penSolid = style.penSolid;
    o.brushColour = style.brushColour;
    o.brushSolid = style.brushSolid;
    o.transparency = style.transparency;
    o.shadow = style.shadow;
    o.arrow = style.arrow;
    o.borderColour = style.borderColour;
    o.borderSolid = style.borderSolid;
    o.lineSpacing = style.lineSpacing;
    // A Bitmap keeps its own name; every other kind takes the template's, which records rounded
    // corners.
    if (o.kind != ObjectKind::Bitmap)
        o.name = style.name;
}

} // namespace kvc::board
