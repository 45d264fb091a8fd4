#pragma once
// The drawing board's tools and option pages: which page a tool or an object shows, the
// template a tool gives new objects from the page controls, and what an object puts back into
// its page when it is selected. The controls' values are held in a TTextBoardSettings, whose
// properties match them one to one.

#include "base/system_helpers.h"
#include "board_object.h"
#include "board_settings.h"

#include <array>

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
