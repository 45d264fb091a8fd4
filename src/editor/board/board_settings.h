/*
 * Declares the board's remembered tool styles as one streamable component whose fields all come
 * from a single X-macro list of kind, name and default. The list is expanded once inside the class
 * to declare each field with its default, and once in visitProperties to hand each field to the
 * property visitor under its own name, so the streamed order is the list order. LoadBoardSettings
 * and SaveBoardSettings move the whole component between that object and the file named by
 * kBoardSettingsFileName. A new setting is a new list entry plus a matching change to
 * kPropertyCount, with the existing entries left in their order.
 */
#pragma once
// The drawing board's remembered tool styles: one component, streamed like the program
// settings into its own file "TBSettings.db" beside "kvc.db".

#include "base/colour.h"
#include "base/settings/component_stream.h"
#include "base/settings/program_settings.h"
#include "base/settings/settings_store.h"

#include <QString>

namespace kvc {

// X(kind, name, default). The order is the file order and must never change. Colours are the
// settings' 0x00BBGGRR values.
#define KVC_BOARD_SETTINGS(X)                                                                      \
    X(Bool, TextChkBackground, true)                                                               \
    X(Colour, TextBorderColor, clRed)                                                              \
    X(Colour, TextBackgroundColor, clWhite)                                                        \
    X(Int, TextWeight, 3)                                                                          \
    X(Bool, TextRoundCorner, false)                                                                \
    X(Int, TextTrans, 100)                                                                         \
    X(Bool, TextShadow, true)                                                                      \
    X(Text, TextShadowValue, QStringLiteral("2,2,3,80"))                                           \
    X(Int, TextSpace, 0)                                                                           \
    X(Text, TextFontName, QStringLiteral("Arial"))                                                 \
    X(Int, TextSize, 14)                                                                           \
    X(Bool, TextBold, true)                                                                        \
    X(Bool, TextItalic, false)                                                                     \
    X(Bool, TextUnderline, false)                                                                  \
    X(Int, TextAlign, 0)                                                                           \
    X(Colour, TextColor, clBlack)                                                                  \
    X(Colour, FreeHandColor, clRed)                                                                \
    X(Int, FreeHandWeight, 3)                                                                      \
    X(Int, FreeHandTrans, 100)                                                                     \
    X(Bool, FreeHandShadow, true)                                                                  \
    X(Text, FreehandShadowValue, QStringLiteral("2,2,3,100"))                                      \
    X(Colour, SLineColor, clRed)                                                                   \
    X(Int, SLineWeight, 3)                                                                         \
    X(Bool, SLineArrow, true)                                                                      \
    X(Int, SLineTrans, 100)                                                                        \
    X(Bool, SLineShadow, true)                                                                     \
    X(Text, SlineShadowValue, QStringLiteral("2,2,3,100"))                                         \
    X(Colour, RectColor, clRed)                                                                    \
    X(Int, RectWeight, 3)                                                                          \
    X(Bool, RectRoundCorner, false)                                                                \
    X(Int, RectTrans, 100)                                                                         \
    X(Bool, RectShadow, true)                                                                      \
    X(Text, RectShadowValue, QStringLiteral("2,2,3,100"))                                          \
    X(Colour, Rect2FColor, clRed)                                                                  \
    X(Colour, Rect2BColor, clWhite)                                                                \
    X(Int, Rect2Weight, 3)                                                                         \
    X(Bool, Rect2RoundCorner, false)                                                               \
    X(Int, Rect2Trans, 100)                                                                        \
    X(Bool, Rect2Shadow, true)                                                                     \
    X(Text, Rect2ShadowValue, QStringLiteral("2,2,3,80"))                                          \
    X(Colour, EllipseColor, clRed)                                                                 \
    X(Int, EllipseWeight, 3)                                                                       \
    X(Int, EllipseTrans, 100)                                                                      \
    X(Bool, EllipseShadow, true)                                                                   \
    X(Text, EllipseShadowValue, QStringLiteral("2,2,3,100"))                                       \
    X(Colour, Ellipse2FColor, clRed)                                                               \
    X(Colour, Ellipse2BColor, clWhite)                                                             \
    X(Int, Ellipse2Weight, 3)                                                                      \
    X(Int, Ellipse2Trans, 100)                                                                     \
    X(Bool, Ellipse2Shadow, true)                                                                  \
    X(Text, Ellipse2ShadowValue, QStringLiteral("2,2,3,80"))                                       \
    X(Colour, MarkerColor, 0x00FFFF)                                                               \
    X(Int, MarkerTrans, 100)                                                                       \
    X(Bool, MarkerShadow, true)                                                                    \
    X(Text, MarkerShadowValue, QStringLiteral("2,2,3,80"))                                         \
    X(Bool, WatermarkBackground, false)                                                            \
    X(Int, WatermarkTrans, 100)                                                                    \
    X(Bool, WatermarkShadow, false)                                                                \
    X(Text, WatermarkShadowValue, QStringLiteral("2,2,3,80"))                                      \
    X(Bool, AntiAlias, true)

// A StreamableObject with one public field per KVC_BOARD_SETTINGS entry. kPropertyCount is 60,
// which equals the number of entries in the list, but it is a literal: nothing derives it from the
// list, so it has to be changed by hand whenever an entry is added or removed.
class TTextBoardSettings final : public StreamableObject {
public:
// Each entry becomes a field of the settings_types type named by its kind, initialised to the
// entry's default; X(Int, TextWeight, 3) gives settings_types::Int TextWeight = 3. A
// default-constructed object therefore holds exactly the defaults, which LoadBoardSettings returns
// when no file can be used.
#define KVC_DECLARE_BOARD_SETTING(kind, name, def) settings_types::kind name = def;
    KVC_BOARD_SETTINGS(KVC_DECLARE_BOARD_SETTING)
#undef KVC_DECLARE_BOARD_SETTING

    static constexpr int kPropertyCount = 60;

    // A fixed byte string, so the name the stream records does not depend on the C++ namespace or
    // class name.
    QByteArray streamClassName() const override {
        return "TTextBoardSettings";
    }
    // Defined by expanding the same list, so every field is visited once, by its own name as a
    // string, in list order.
    void visitProperties(PropertyVisitor& visitor) override;

    // Defaulted comparison: the StreamableObject base first, then every field in declaration
    // order, which is the list order.
    bool operator==(const TTextBoardSettings&) const = default;
};

// The name is appended directly to the folder strings when loading and saving, so those folder
// paths must already end with a separator.
inline const QString kBoardSettingsFileName = QStringLiteral("TBSettings.db");

// The settings-folder file, else the program-folder copy, else (missing or unreadable) the
// defaults. A file of an older version supplies what it has.
TTextBoardSettings LoadBoardSettings(const SettingsFolders& folders);
// Writes "TBSettings.db" into the settings folder atomically; false when it could not.
bool SaveBoardSettings(TTextBoardSettings& settings, const SettingsFolders& folders);

} // namespace kvc
