/*
 * Declares the program's settings object from a single X-macro list in which each entry gives a
 * kind, a member name and a default. The list is expanded twice: here into typed members with
 * default initializers, and in the matching source file into one visitor call per member.
 * Declaration order, write order and visit order therefore all come from the same text. The kind
 * tokens resolve through the settings_types aliases to member types, and RepairSettings is
 * declared here for the load path to run after reading.
 */
#pragma once
// The one settings object of a run. Every persisted property, in the order it is written to
// "kvc.db", with the default its constructor gives.

#include "component_stream.h"

#include <QString>

namespace kvc {

// X(kind, name, default). The order is the file order and must never change.
#define KVC_PROGRAM_SETTINGS(X)                                                                    \
    X(Int, SkinNO, 0)                                                                              \
    X(Bool, MinimizeAtStartUp, false)                                                              \
    X(Bool, DisplayMouseCursor, false)                                                             \
    X(Bool, AudioNotification, true)                                                               \
    X(Int, DelayBeforeCapture, 0)                                                                  \
    X(Bool, MouseWheelZoom, true)                                                                  \
    X(Bool, AutoCloseEditor, true)                                                                 \
    X(Colour, EditorBackgroundColor, 0xC8C8C8)                                                     \
    X(Bool, CloseButtonOnly, false)                                                                \
    X(Int, LastMainX, 0)                                                                           \
    X(Int, LastMainY, 0)                                                                           \
    X(Int, LastDeskWidth, 0)                                                                       \
    X(Int, LastDeskHeight, 0)                                                                      \
    X(Int, lastX, 0)                                                                               \
    X(Int, lastY, 0)                                                                               \
    X(Int, lastWidth, 0)                                                                           \
    X(Int, lastHeight, 0)                                                                          \
    X(Int, lastScreenWidth, 0)                                                                     \
    X(Int, lastScreenHeight, 0)                                                                    \
    X(Bool, Maximized, true)                                                                       \
    X(Text, lastSaveAsPath, QString())                                                             \
    X(Text, NewImageSaveFormat, QStringLiteral(".png"))                                            \
    X(Int, JPEGQuality, 90)                                                                        \
    X(Bool, PNG16M, true)                                                                          \
    X(Int, EmailFormat, 3)                                                                         \
    X(Int, JPEGEmailQuality, 6)                                                                    \
    X(Int, GIFEmailQuality, 6)                                                                     \
    X(Bool, PNGEmail16M, true)                                                                     \
    X(Int, CaptureDestination, 0)                                                                  \
    X(Int, HotkeyCtrl1, 4)                                                                         \
    X(Int, HotkeyCode1, 44)                                                                        \
    X(Int, HotkeyCtrl2, 1)                                                                         \
    X(Int, HotkeyCode2, 44)                                                                        \
    X(Int, HotkeyCtrl3, 2)                                                                         \
    X(Int, HotkeyCode3, 44)                                                                        \
    X(Int, HotkeyCtrl4, 6)                                                                         \
    X(Int, HotkeyCode4, 44)                                                                        \
    X(Int, HotkeyCtrl5, 0)                                                                         \
    X(Int, HotkeyCode5, 44)                                                                        \
    X(Int, HotkeyCtrl6, 3)                                                                         \
    X(Int, HotkeyCode6, 44)                                                                        \
    X(Int, HotkeyCtrl7, 0)                                                                         \
    X(Int, HotkeyCode7, 0)                                                                         \
    X(Int, HotkeyCtrl8, 0)                                                                         \
    X(Int, HotkeyCode8, 0)                                                                         \
    X(Int, SelectMode, 1)                                                                          \
    X(Int, Print_Bottem, 1000)                                                                     \
    X(Int, Print_Top, 1000)                                                                        \
    X(Int, Print_Left, 1000)                                                                       \
    X(Int, Print_Right, 1000)                                                                      \
    X(Int, Print_Position, 5)                                                                      \
    X(Int, Print_GammaCorrection, 1000)                                                            \
    X(Int, Print_CustomedWidth, 6000)                                                              \
    X(Int, Print_CustomedHeight, 4000)                                                             \
    X(Int, Print_Size, 1)                                                                          \
    X(Int, Print_Unit, 0)                                                                          \
    X(Int, Print_Orientation, 1)                                                                   \
    X(Bool, Print_AspectRatio, false)                                                              \
    X(Int, Print_DividedbyScreenSize, 0)                                                           \
    X(Bool, Print_CurrentPageOnly, false)                                                          \
    X(Bool, ShowMinizeTip, false)                                                                  \
    X(Bool, TipWinMaximized, false)                                                                \
    X(Int, TipWinViewY, 0)                                                                         \
    X(Text, FilenameTemplate, QStringLiteral("$Y-$M-$D_$H$N$S"))                                   \
    X(Text, TemplateList, QString())                                                               \
    X(Int, AutoSerial, 1)                                                                          \
    X(Bool, AutoSave, false)                                                                       \
    X(Text, AutoOutputFolder, QString())                                                           \
    X(Int, AutoOutputFormat, 3)                                                                    \
    X(Bool, AutoOutputOpen, false)                                                                 \
    X(Int, AutoJPEGQuality, 90)                                                                    \
    X(Int, AutoGIFColor, 6)                                                                        \
    X(Bool, AutoPNG16M, true)                                                                      \
    X(Bool, ShowMagnifier, true)                                                                   \
    X(Bool, IncludeMagnifier, false)                                                               \
    X(Bool, IncludePicker, false)                                                                  \
    X(Int, MagnifierSize, 9)                                                                       \
    X(Int, MagnifierShape, 1)                                                                      \
    X(Int, MagnifierRatio, 1)                                                                      \
    X(Bool, SmoothMagnifier, true)                                                                 \
    X(Bool, ShowPrintSetup, true)                                                                  \
    X(Bool, UseScreenDPI, true)                                                                    \
    X(Int, DPI, 96)                                                                                \
    X(Int, LastBrightness, 0)                                                                      \
    X(Int, LastContrast, 0)                                                                        \
    X(Int, LastGamma, 1000)                                                                        \
    X(Bool, BCGKeepSettings, true)                                                                 \
    X(Int, LastHue, 0)                                                                             \
    X(Int, LastSaturation, 0)                                                                      \
    X(Int, LastLightness, 0)                                                                       \
    X(Bool, HSLKeepSettings, true)                                                                 \
    X(Int, LastRed, 0)                                                                             \
    X(Int, LastGreen, 0)                                                                           \
    X(Int, LastBlue, 0)                                                                            \
    X(Bool, RGBKeepSettings, true)                                                                 \
    X(Int, LastSharpBlur, 0)                                                                       \
    X(Bool, SBKeepSettings, true)                                                                  \
    X(Bool, DropToFullScreenViewer, false)                                                         \
    X(Int, LastSelectionW, 0)                                                                      \
    X(Int, LastSelectionH, 0)                                                                      \
    X(Int, ExpandCanvasW, 0)                                                                       \
    X(Int, ExpandCanvasH, 0)                                                                       \
    X(Int, ExpandCanvasPos, 5)                                                                     \
    X(Colour, ExpandCanvasColor, clWhite)                                                          \
    X(Bool, UseEffects, false)                                                                     \
    X(Bool, UseDropShadow, true)                                                                   \
    X(Int, DropShadowSize, 3)                                                                      \
    X(Int, DropShadowBlur, 3)                                                                      \
    X(Int, DropShadowDark, 7)                                                                      \
    X(Bool, UseTornEdge, false)                                                                    \
    X(Int, TornEdgeSize, 10)                                                                       \
    X(Int, TornEdgeBorder, 2)                                                                      \
    X(Bool, UseWatermark, false)                                                                   \
    X(Text, WatermarkFile, QString())                                                              \
    X(Int, WatermarkPos, 6)                                                                        \
    X(Int, WatermarkX, -35)                                                                        \
    X(Int, WatermarkY, -35)                                                                        \
    X(Int, WatermarkTrans, 8)                                                                      \
    X(Bool, UseCaption, false)                                                                     \
    X(Bool, CaptionDateTime, true)                                                                 \
    X(Bool, CaptionComputerName, false)                                                            \
    X(Bool, CaptionUsername, false)                                                                \
    X(Colour, CaptionBorderColor, clRed)                                                           \
    X(Int, CaptionBorderSize, 3)                                                                   \
    X(Bool, CaptionBottom, false)                                                                  \
    X(Colour, CaptionBKColor, clWhite)                                                             \
    X(Text, CaptionFontName, QStringLiteral("Arial"))                                              \
    X(Int, CaptionFontSize, 16)                                                                    \
    X(FontStyles, CaptionFontStyle, FontStyles(fsBold))                                            \
    X(Colour, CaptionFontColor, clBlue)                                                            \
    X(Int, CaptionAlign, 0)

namespace settings_types {
using Int = qint32;
using Bool = bool;
using Colour = TColor;
using Text = QString;
using FontStyles = kvc::FontStyles;
} // namespace settings_types

// Derives from StreamableObject so that WriteComponent and ReadComponent can handle it through
// visitProperties alone. The constructor's initializer for DPI takes precedence over the list
// default of 96: TProgramSettings(120) starts with DPI 120 while every other member keeps its
// listed default, and with no argument both paths give 96. ReadSettingsFile builds its scratch
// object with the caller's current DPI, so when the file has no DPI record that value survives
// rather than 96.
class TProgramSettings final : public StreamableObject {
public:
    // `screenDpi` is the default of DPI: the screen resolution at the time of creation.
    explicit TProgramSettings(int screenDpi = 96) : DPI(screenDpi) {}

// Each entry becomes one member whose type is the settings_types alias named by its kind. X(Int,
// SkinNO, 0) expands to settings_types::Int SkinNO = 0;, a qint32, and X(FontStyles,
// CaptionFontStyle, FontStyles(fsBold)) becomes a quint8 holding fsBold. A kind token therefore
// has to name both an alias in settings_types and a KVC_VISIT_ macro in the source file, or one of
// the two expansions will not compile. A new kind also needs a PropertyVisitor method for its
// macro to call.
#define KVC_DECLARE_SETTING(kind, name, def) settings_types::kind name = def;
    // Member names double as the property names in the file, because the visit expansion
    // stringifies them. Renaming a member such as lastX or Print_Bottem therefore renames its
    // record, and the reader's contract treats the old name in an existing file as an unknown
    // property. Defaults may be any expression valid in a default member initializer, including
    // QStringLiteral and the colour constants, and they are evaluated for each constructed object.
    // kPropertyCount below is a literal, not derived from the list, so it does not follow
    // additions or removals on its own.
    KVC_PROGRAM_SETTINGS(KVC_DECLARE_SETTING)
#undef KVC_DECLARE_SETTING

    static constexpr int kPropertyCount = 131;

    // The returned name is written into each file after the signature, and the reader's contract
    // reports a class mismatch as a fault. Changing this string therefore makes every existing
    // settings file fail in ReadSettingsFile, and LoadSettings then falls back to a freshly
    // constructed object before repair. The same name must be kept for as long as older files are
    // to be read.
    QByteArray streamClassName() const override {
        return "TProgramSettings";
    }
    void visitProperties(PropertyVisitor& visitor) override;

    // The defaulted comparison first checks the StreamableObject base, whose own defaulted == has
    // no members to compare and so always holds. It then compares every listed member in
    // declaration order with that member type's ==. Two objects are equal only when all listed
    // values match. QString comparison is case-sensitive, so a FilenameTemplate or CaptionFontName
    // that differs only in letter case counts as a difference.
    bool operator==(const TProgramSettings&) const = default;
};

// The repair path's replacement for a blank FilenameTemplate. Its text equals the list default, so
// a repaired template and a new object's template agree only while both literals are kept the
// same. As an inline variable it is one object shared by every translation unit that includes this
// header. It is defined after the class, so the list default cannot refer to it where it stands.
// In RepairSettings a template of only spaces, such as "   ", trims to empty and is replaced by
// this value.
inline const QString kDefaultFilenameTemplate = QStringLiteral("$Y-$M-$D_$H$N$S");

// Replaces every value that breaks its rule, in the order the load fixes them.
void RepairSettings(TProgramSettings& s, bool oldWindows, int screenDpi);

} // namespace kvc
