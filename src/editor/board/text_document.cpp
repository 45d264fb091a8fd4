/*
 * Converts a text box's characters and their styles to and from a QTextDocument. FillTextDocument
 * sets the whole text in the box's style and then lays each run over it. ReadTextDocument walks
 * the fragments back into merged runs and drops those equal to the box's style. Each character
 * format holds the scaled font and, in a private property, the unscaled point size, which
 * FontOfFormat restores, so a round trip does not depend on the scale.
 */
#include "text_document.h"

#include "board_render.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace kvc::board {
namespace {

// The character's size in points; the document itself holds pixels at the surface's scale.
constexpr int kPointSizeProperty = QTextFormat::UserProperty + 1;

// A run joins the last one only when it starts where that one ends and has the same font and
// colour. For example, 0+5 and 5+3 in one style become 0+8.
void MergeOrAppend(std::vector<TextRun>& runs, TextRun run) {
    if (!runs.empty()) {
        TextRun& last = runs.back();
        if (last.start + last.length == run.start && last.font == run.font &&
            last.colour == run.colour) {
            last.length += run.length;
            return;
        }
    }
    runs.push_back(std::move(run));
}

} // namespace

// The font is set at the surface scale for display, while the unscaled point size goes in the
// private property for FontOfFormat to read back.
QTextCharFormat CharFormatAt(const QFont& font, const QColor& colour, double scale) {
    QTextCharFormat format;
    format.setFont(FontAtScale(font, scale), QTextCharFormat::FontPropertiesAll);
    format.setForeground(colour);
    format.setProperty(kPointSizeProperty, font.pointSizeF());
    return format;
}

// The format's font holds pixels at the document's scale; putting the stored points back undoes
// that scale.
QFont FontOfFormat(const QTextCharFormat& format) {
    QFont font = format.font();
    const double points = format.property(kPointSizeProperty).toDouble();
    // Characters that came without a size of ours (none should) keep the document's pixels.
    if (points > 0)
        font.setPointSizeF(points);
    return font;
}

QColor ColourOfFormat(const QTextCharFormat& format) {
    return format.foreground().color();
}

// Only properties the format actually has are copied, so the part leaves every other attribute
// unset. The size change also carries the private point size. All returns the whole format, and
// Alignment returns an empty one.
QTextCharFormat PartOf(const QTextCharFormat& format, StyleChange change) {
    std::vector<int> touched;
    switch (change) {
    case StyleChange::FontName:
        touched = {QTextFormat::FontFamilies, QTextFormat::FontFamily};
        break;
    case StyleChange::Size:
        touched = {QTextFormat::FontPixelSize, QTextFormat::FontPointSize, kPointSizeProperty};
        break;
    case StyleChange::Styles:
        touched = {QTextFormat::FontWeight, QTextFormat::FontItalic, QTextFormat::FontUnderline,
                   QTextFormat::TextUnderlineStyle};
        break;
    case StyleChange::Colour:
        touched = {QTextFormat::ForegroundBrush};
        break;
    case StyleChange::All:
        return format;
    case StyleChange::Alignment:
        break;
    }
    QTextCharFormat part;
    for (int property : touched)
        if (format.hasProperty(property))
            part.setProperty(property, format.property(property));
    return part;
}

// Any alignment other than left, right or centre becomes justify. A line spacing of zero or less
// keeps the document's own spacing; otherwise it is a fixed distance in scaled pixels.
QTextBlockFormat ParagraphFormatAt(const BoardObject& box, double scale) {
    QTextBlockFormat block;
    block.setAlignment(box.alignment == TextAlignment::Left     ? Qt::AlignLeft
                       : box.alignment == TextAlignment::Right  ? Qt::AlignRight
                       : box.alignment == TextAlignment::Centre ? Qt::AlignHCenter
                                                                : Qt::AlignJustify);
    if (box.lineSpacing > 0)
        block.setLineHeight(box.lineSpacing * scale, QTextBlockFormat::LineDistanceHeight);
    return block;
}

// Runs are clamped to the text, so stale runs cannot select past its end. In 12 characters, a run
// at 8 of length 10 covers 8 to 12, and a run starting at 20 selects nothing.
void FillTextDocument(QTextDocument& document, const BoardObject& box, double scale) {
    document.setDefaultFont(FontAtScale(box.font, scale));
    document.setPlainText(box.text);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    cursor.setCharFormat(CharFormatAt(box.font, box.fontColour, scale));
    cursor.setBlockCharFormat(CharFormatAt(box.font, box.fontColour, scale));
    cursor.mergeBlockFormat(ParagraphFormatAt(box, scale));
    const int end = int(box.text.size());
    for (const TextRun& run : box.runs) {
        const int from = std::clamp(run.start, 0, end);
        const int to = std::clamp(run.start + run.length, from, end);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(CharFormatAt(run.font, run.colour, scale));
    }
}

// Fragments are read block by block in document order. The box's style is set from the first run
// before the filter, so the runs dropped are exactly those matching that first style. An empty
// document gives no runs, and the box keeps its style.
void ReadTextDocument(const QTextDocument& document, BoardObject& box) {
    box.text = document.toPlainText();
    std::vector<TextRun> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            MergeOrAppend(runs, {fragment.position(), fragment.length(),
                                 FontOfFormat(fragment.charFormat()),
                                 ColourOfFormat(fragment.charFormat())});
        }
    if (!runs.empty()) {
        box.font = runs.front().font;
        box.fontColour = runs.front().colour;
    }
    // Runs in the box's own style say nothing the box does not say already.
    std::erase_if(runs, [&box](const TextRun& run) {
        return run.font == box.font && run.colour == box.fontColour;
    });
    box.runs = std::move(runs);
}

} // namespace kvc::board
