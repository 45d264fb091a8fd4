/*
 * Serves both directions of the settings stream from the one property list, and pulls loaded
 * values back into range. visitProperties expands the list into one visitor call per member, named
 * by that member's own identifier. RepairSettings then resets each out-of-range value.
 */
#include "program_settings.h"

namespace kvc {
void TProgramSettings::visitProperties(PropertyVisitor& v) {
#define KVC_VISIT_Int(name) v.integer(#name, name);
#define KVC_VISIT_Bool(name) v.boolean(#name, name);
#define KVC_VISIT_Colour(name) v.colour(#name, name);
#define KVC_VISIT_Text(name) v.text(#name, name);
#define KVC_VISIT_FontStyles(name) v.fontStyles(#name, name);
// Token pasting picks the visitor method from the kind, so X(Colour, ExpandCanvasColor, clWhite)
// becomes v.colour("ExpandCanvasColor", ExpandCanvasColor); the default argument is dropped.
#define KVC_VISIT_SETTING(kind, name, def) KVC_VISIT_##kind(name)
    KVC_PROGRAM_SETTINGS(KVC_VISIT_SETTING)
#undef KVC_VISIT_SETTING
}

void RepairSettings(TProgramSettings& s, bool oldWindows, int screenDpi) {
    // Both bounds are inclusive: outside(3, 1, 10) is false and outside(11, 1, 10) is true.
    auto outside = [](qint32 v, qint32 lo, qint32 hi) { return v < lo || v > hi; };
    // The list default of 0 lies outside 1..4, so a fresh object always leaves here with 2, or
    // with 3 when oldWindows is set.
    if (outside(s.SkinNO, 1, 4))
        s.SkinNO = oldWindows ? 3 : 2;
    if (outside(s.CaptureDestination, 0, 4))
        s.CaptureDestination = 0;
    if (s.AutoSerial < 1)
        s.AutoSerial = 1; // a file edited by hand, or a counter that ran past the largest
    if (outside(s.DelayBeforeCapture, 0, 600))
        s.DelayBeforeCapture = 0;
    if (s.FilenameTemplate.trimmed().isEmpty())
        s.FilenameTemplate = kDefaultFilenameTemplate;
    if (outside(s.AutoOutputFormat, 0, 5))
        s.AutoOutputFormat = 3;
    if (outside(s.AutoJPEGQuality, 30, 100))
        s.AutoJPEGQuality = 90;
    if (outside(s.AutoGIFColor, 0, 6))
        s.AutoGIFColor = 6;
    if (outside(s.MagnifierSize, 0, 9))
        s.MagnifierSize = 9;
    if (outside(s.MagnifierShape, 0, 2))
        s.MagnifierShape = 2;
    if (outside(s.MagnifierRatio, 0, 3))
        s.MagnifierRatio = 1;
    if (outside(s.DPI, 10, 5000))
        s.DPI = screenDpi;
    // A shadow of an edited file's size or blur would make a capture of any size.
    if (outside(s.DropShadowSize, 1, 10))
        s.DropShadowSize = 3;
    if (outside(s.DropShadowBlur, 1, 10))
        s.DropShadowBlur = 3;
}

} // namespace kvc
