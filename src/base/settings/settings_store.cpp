#include "settings_store.h"

#include "base/system_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/file_access.h"

namespace kvc {
namespace {

// Makes `folder` exist; true when it does afterwards.
bool EnsureFolder(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return true;
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

// The most a settings file can sensibly be; anything larger is not ours.
constexpr std::uint64_t kMaxSettingsFileSize = 16 * 1024 * 1024;

} // namespace

SettingsFolders ChooseSettingsFolder(const QString& programFolder, const QString& userConfigHome,
                                     const QString& configDirOverride) {
    SettingsFolders f;
    f.programFolder = IncludeBackslash(programFolder);
    f.settingsFolder = f.programFolder;

    if (!configDirOverride.isEmpty()) {
        const QString dir = IncludeBackslash(QDir(configDirOverride).absolutePath());
        if (EnsureFolder(dir))
            f.settingsFolder = dir;
        return f;
    }
    if (QFileInfo::exists(f.programFolder + kPortableMarkerName))
        return f;
    // The per-user configuration folder may not exist yet on a fresh account; it is created
    // with the candidate below rather than falling back to the (often read-only) program folder.
    if (userConfigHome.isEmpty())
        return f;
    const QString candidate = IncludeBackslash(userConfigHome) + QStringLiteral("Korvelant/KVC/");
    if (EnsureFolder(candidate))
        f.settingsFolder = candidate;
    return f;
}

bool ReadSettingsFile(const QString& path, TProgramSettings& out) {
    const std::optional<QByteArray> data = ReadSettingsBytes(path, kMaxSettingsFileSize);
    if (!data)
        return false;
    TProgramSettings loaded(out.DPI);
    if (!ReadComponent(*data, loaded))
        return false;
    out = loaded;
    return true;
}

TProgramSettings LoadSettings(const SettingsFolders& folders, int screenDpi, bool oldWindows) {
    TProgramSettings settings(screenDpi);
    const QString primary = folders.settingsFolder + kSettingsFileName;
    const QString copy = folders.programFolder + kSettingsFileName;
    // A file in the settings folder that cannot be read means defaults, never the copy.
    if (QFileInfo::exists(primary)) {
        if (!ReadSettingsFile(primary, settings))
            settings = TProgramSettings(screenDpi);
    } else if (QFileInfo::exists(copy)) {
        if (!ReadSettingsFile(copy, settings))
            settings = TProgramSettings(screenDpi);
    }
    RepairSettings(settings, oldWindows, screenDpi);
    return settings;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    // Respect a file the user made read-only, as an in-place write would.
    const QFileInfo existing(path);
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner))
        return false;
    return platform::ReplaceFileDurably(QFile::encodeName(path).toStdString(), bytes.constData(),
                                        size_t(bytes.size()))
        .empty();
}

std::optional<QByteArray> ReadSettingsBytes(const QString& path, std::uint64_t maxSize) {
    std::string bytes;
    if (!platform::ReadRegularFile(QFile::encodeName(path).toStdString(), bytes, maxSize).ok())
        return std::nullopt;
    return QByteArray::fromStdString(bytes);
}

bool SaveSettings(TProgramSettings& settings, const SettingsFolders& folders) {
    return WriteFileAtomically(folders.settingsFolder + kSettingsFileName,
                               WriteComponent(settings));
}

} // namespace kvc
