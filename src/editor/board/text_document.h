#pragma once
// A text box as a text document: the renderer draws it and the board's text editor edits it,
// so both show the same characters in the same styles. Sizes are points at 96 dots per inch
// times the surface's scale; the point size itself travels with every character so reading
// the document back is exact at any zoom.

#include "board_object.h"

#include <QTextCharFormat>

class QTextDocument;

namespace kvc::board {

// The format of characters in `font` and `colour` on a surface of `scale`.
QTextCharFormat CharFormatAt(const QFont& font, const QColor& colour, double scale);
// The font and colour of characters of `format` (point size as the box stores it).
QFont FontOfFormat(const QTextCharFormat& format);
QColor ColourOfFormat(const QTextCharFormat& format);

// What one change of the text style touches (the codes the text-style window sends).
enum class StyleChange { FontName = 1, Size = 2, Styles = 3, Colour = 4, All = 5, Alignment = 6 };
// The part of `format` a change touches; the other attributes stay as each character has them
// (an alignment change touches no character).
QTextCharFormat PartOf(const QTextCharFormat& format, StyleChange change);

// Alignment and line spacing of every paragraph of `box` on a surface of `scale`.
QTextBlockFormat ParagraphFormatAt(const BoardObject& box, double scale);

// Fills `document` with the box's text, each character in its style, for a surface of `scale`.
void FillTextDocument(QTextDocument& document, const BoardObject& box, double scale);

// Takes the text and the character styles back from a document filled (and edited) as above.
// The box's own font and colour become those of its first character, so an emptied box keeps
// the style it was typed in.
void ReadTextDocument(const QTextDocument& document, BoardObject& box);

} // namespace kvc::board
