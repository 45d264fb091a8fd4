#pragma once
// Where "kvc.db" lives, and reading and writing it. No operation here shows a message: a
// failed read yields defaults, a failed write leaves the values in memory.

#include "program_settings.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace kvc {

struct SettingsFolders {
    QString programFolder;  // folder of the executable, with a trailing separator
    QString settingsFolder; // folder that holds "kvc.db", with a trailing separator
};

inline const QString kSettingsFileName = QStringLiteral("kvc.db");
inline const QString kPortableMarkerName = QStringLiteral("Portable.db");

// Portable marker beside the program → the program folder; otherwise the per-user folder
// `userConfigHome`/Korvelant/KVC/ (created with its parents), or the program folder when it
// cannot be made. A non-empty `configDirOverride` wins over both and is created likewise.
SettingsFolders ChooseSettingsFolder(const QString& programFolder, const QString& userConfigHome,
                                     const QString& configDirOverride = QString());

// Reads the settings-folder file, else the program-folder copy, else defaults; then repairs.
TProgramSettings LoadSettings(const SettingsFolders& folders, int screenDpi,
                              bool oldWindows = false);

// Reads one stream from `path`; false (and `out` untouched) when the file is missing or bad.
bool ReadSettingsFile(const QString& path, TProgramSettings& out);

// Writes "kvc.db" through a temporary file in the same folder that is renamed over the old
// one, so a crash or a full disk never leaves a half-written file. True when written.
bool SaveSettings(TProgramSettings& settings, const SettingsFolders& folders);

// Writes `bytes` to `path` atomically (temporary file, then rename). Used by both settings files.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);
// The bytes of a settings file: only a regular file of at most `maxSize` bytes, so a pipe or a
// device in its place cannot hang the start. None when it cannot be read. Used by both files.
std::optional<QByteArray> ReadSettingsBytes(const QString& path, std::uint64_t maxSize);

} // namespace kvc
