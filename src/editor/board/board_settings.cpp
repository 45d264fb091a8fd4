/*
 * Reads and writes the board's tool styles as one streamed component: loading picks one file and
 * falls back to defaults, saving replaces the settings-folder file atomically.
 */
#include "board_settings.h"

#include <QFile>
#include <QFileInfo>

namespace kvc {
namespace {
// 1 << 20 is 1048576, the size limit handed to ReadSettingsBytes.
constexpr std::uint64_t kMaxBoardSettingsFileSize = 1 << 20;

bool ReadBoardSettingsFile(const QString& path, TTextBoardSettings& out) {
    const std::optional<QByteArray> bytes = ReadSettingsBytes(path, kMaxBoardSettingsFileSize);
    if (!bytes)
        return false;
    // Decoding goes into a fresh object and reaches `out` only on success, so a failed read leaves
    // `out` unchanged.
    TTextBoardSettings loaded;
    if (!ReadComponent(*bytes, loaded))
        return false;
    out = loaded;
    return true;
}
} // namespace

void TTextBoardSettings::visitProperties(PropertyVisitor& v) {
#define KVC_VISIT_Int(name) v.integer(#name, name);
#define KVC_VISIT_Bool(name) v.boolean(#name, name);
#define KVC_VISIT_Colour(name) v.colour(#name, name);
#define KVC_VISIT_Text(name) v.text(#name, name);
// Token pasting turns each entry's kind into the visitor call of that kind, e.g. Int gives
// v.integer("TextWeight", TextWeight).
#define KVC_VISIT_BOARD_SETTING(kind, name, def) KVC_VISIT_##kind(name)
    KVC_BOARD_SETTINGS(KVC_VISIT_BOARD_SETTING)
#undef KVC_VISIT_BOARD_SETTING
#undef KVC_VISIT_Int
#undef KVC_VISIT_Bool
#undef KVC_VISIT_Colour
#undef KVC_VISIT_Text
}

TTextBoardSettings LoadBoardSettings(const SettingsFolders& folders) {
    TTextBoardSettings settings;
    const QString primary = folders.settingsFolder + kBoardSettingsFileName;
    const QString copy = folders.programFolder + kBoardSettingsFileName;
    // An existing settings-folder file is used even if it then fails to read; the program-folder
    // copy is tried only when that file is absent.
    const QString path = QFileInfo::exists(primary) ? primary : copy;
    if (QFileInfo::exists(path) && !ReadBoardSettingsFile(path, settings))
        settings = TTextBoardSettings();
    return settings;
}

bool SaveBoardSettings(TTextBoardSettings& settings, const SettingsFolders& folders) {
    return WriteFileAtomically(folders.settingsFolder + kBoardSettingsFileName,
                               WriteComponent(settings));
}

} // namespace kvc
