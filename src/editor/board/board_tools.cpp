#include "board_tools.h"

#include <cmath>

namespace kvc::board {
namespace {

SoftShadow ShadowOf(const ShadowParams& p, bool enabled) {
    return {enabled, double(p.blur), p.horizontal, p.vertical, p.intensity};
}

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
    return kTools.front();
}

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
        return o.highlight ? 8 : o.brushSolid ? 5 : 4;
    case ObjectKind::Ellipse:
        return o.brushSolid ? 7 : 6;
    case ObjectKind::Bitmap:
        return 9;
    }
    return 0;
}

int TransparencyOfOpacity(int opacity) {
    return int(std::lround(std::clamp(opacity, 0, 100) * 255 / 100.0));
}

int OpacityOfTransparency(int transparency) {
    return int(std::lround(std::clamp(transparency, 0, 255) * 100 / 255.0));
}

BoardObject TemplateFor(Tool tool, const TTextBoardSettings& c, const ShadowRecords& r) {
    BoardObject o;
    o.highlight = false;
    o.penSolid = true;
    auto style = [&](ObjectKind kind, TColor pen, int width, bool penSolid, int opacity,
                     bool shadow, int page) {
        o.kind = kind;
        o.penColour = QColorOf(pen);
        o.penWidth = width;
        o.penSolid = penSolid;
        o.transparency = TransparencyOfOpacity(opacity);
        o.shadow = ShadowOf(r[size_t(RecordOfPage(page))], shadow);
    };
    switch (tool) {
    case Tool::Select:
        break;
    case Tool::Text:
        style(ObjectKind::TextBox, c.TextBorderColor, c.TextWeight, c.TextWeight > 0, c.TextTrans,
              c.TextShadow, 1);
        o.borderColour = QColorOf(c.TextBorderColor);
        o.borderSolid = c.TextWeight > 0;
        o.brushColour = QColorOf(c.TextBackgroundColor);
        o.brushSolid = c.TextChkBackground;
        o.name = c.TextRoundCorner ? kRoundName : QString();
        o.font = QFont(c.TextFontName);
        o.font.setPointSize(c.TextSize > 0 ? c.TextSize : 14);
        o.font.setBold(c.TextBold);
        o.font.setItalic(c.TextItalic);
        o.font.setUnderline(c.TextUnderline);
        o.fontColour = QColorOf(c.TextColor);
        o.alignment = c.TextAlign == 0   ? TextAlignment::Left
                      : c.TextAlign == 1 ? TextAlignment::Centre
                      : c.TextAlign == 2 ? TextAlignment::Right
                                         : TextAlignment::Justified;
        o.lineSpacing = c.TextSpace;
        o.setRect(QRect(0, 0, 200, 80));
        break;
    case Tool::Pen:
        style(ObjectKind::Polyline, c.FreeHandColor, c.FreeHandWeight, true, c.FreeHandTrans,
              c.FreeHandShadow, 2);
        break;
    case Tool::Line:
        style(ObjectKind::Line, c.SLineColor, c.SLineWeight, true, c.SLineTrans, c.SLineShadow, 3);
        o.brushColour = QColorOf(c.SLineColor);
        o.brushSolid = true;
        o.arrow = c.SLineArrow;
        break;
    case Tool::OutlineRect:
        style(ObjectKind::Box, c.RectColor, c.RectWeight, true, c.RectTrans, c.RectShadow, 4);
        o.brushSolid = false;
        o.name = c.RectRoundCorner ? kRoundName : QString();
        break;
    case Tool::FilledRect:
        style(ObjectKind::Box, c.Rect2FColor, c.Rect2Weight, c.Rect2Weight > 0, c.Rect2Trans,
              c.Rect2Shadow, 5);
        o.brushColour = QColorOf(c.Rect2BColor);
        o.brushSolid = true;
        o.name = c.Rect2RoundCorner ? kRoundName : QString();
        break;
    case Tool::OutlineEllipse:
        style(ObjectKind::Ellipse, c.EllipseColor, c.EllipseWeight, true, c.EllipseTrans,
              c.EllipseShadow, 6);
        o.brushSolid = false;
        break;
    case Tool::FilledEllipse:
        style(ObjectKind::Ellipse, c.Ellipse2FColor, c.Ellipse2Weight, c.Ellipse2Weight > 0,
              c.Ellipse2Trans, c.Ellipse2Shadow, 7);
        o.brushColour = QColorOf(c.Ellipse2BColor);
        o.brushSolid = true;
        break;
    case Tool::Highlighter:
        style(ObjectKind::Box, clRed, 3, true, c.MarkerTrans, c.MarkerShadow, 8);
        o.highlight = true;
        o.brushColour = QColorOf(c.MarkerColor);
        o.brushSolid = true;
        break;
    case Tool::Picture:
        style(ObjectKind::Bitmap, clBlack, 0, false, c.WatermarkTrans, c.WatermarkShadow, 9);
        o.brushSolid = c.WatermarkBackground;
        break;
    }
    return o;
}

void LoadObjectIntoControls(const BoardObject& o, TTextBoardSettings& c, ShadowRecords& r) {
    const int page = PageOfObject(o);
    const TColor pen = ColourOf(o.penColour), brush = ColourOf(o.brushColour);
    const int opacity = OpacityOfTransparency(o.transparency);
    const bool round = o.rounded();
    switch (page) {
    case 1:
        c.TextBorderColor = ColourOf(o.borderColour);
        c.TextBackgroundColor = brush;
        c.TextChkBackground = o.brushSolid;
        c.TextWeight = o.penWidth;
        c.TextRoundCorner = round;
        c.TextTrans = opacity;
        c.TextShadow = o.shadow.enabled;
        c.TextSpace = o.lineSpacing;
        break;
    case 2:
        c.FreeHandColor = pen, c.FreeHandWeight = o.penWidth, c.FreeHandTrans = opacity;
        c.FreeHandShadow = o.shadow.enabled;
        break;
    case 3:
        c.SLineColor = pen, c.SLineWeight = o.penWidth, c.SLineTrans = opacity;
        c.SLineShadow = o.shadow.enabled, c.SLineArrow = o.arrow;
        break;
    case 4:
        c.RectColor = pen, c.RectWeight = o.penWidth, c.RectTrans = opacity;
        c.RectShadow = o.shadow.enabled, c.RectRoundCorner = round;
        break;
    case 5:
        c.Rect2FColor = pen, c.Rect2BColor = brush, c.Rect2Weight = o.penWidth;
        c.Rect2Trans = opacity, c.Rect2Shadow = o.shadow.enabled, c.Rect2RoundCorner = round;
        break;
    case 6:
        c.EllipseColor = pen, c.EllipseWeight = o.penWidth, c.EllipseTrans = opacity;
        c.EllipseShadow = o.shadow.enabled;
        break;
    case 7:
        c.Ellipse2FColor = pen, c.Ellipse2BColor = brush, c.Ellipse2Weight = o.penWidth;
        c.Ellipse2Trans = opacity, c.Ellipse2Shadow = o.shadow.enabled;
        break;
    case 8:
        c.MarkerColor = brush, c.MarkerTrans = opacity, c.MarkerShadow = o.shadow.enabled;
        break;
    case 9:
        c.WatermarkBackground = o.brushSolid, c.WatermarkTrans = opacity;
        c.WatermarkShadow = o.shadow.enabled;
        break;
    default:
        return;
    }
    r[size_t(RecordOfPage(page))] = ParamsOf(o.shadow);
}

void ApplyControlsToObject(const TTextBoardSettings& c, const ShadowRecords& r, BoardObject& o) {
    const int page = PageOfObject(o);
    if (page == 0)
        return;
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
    if (o.kind != ObjectKind::Bitmap)
        o.name = style.name;
}

} // namespace kvc::board
