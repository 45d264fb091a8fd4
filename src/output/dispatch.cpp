/*
 * Turns the destination setting into an action, maps destinations to and from their command-line
 * names and captions, and saves pictures to files. PlanDispatch decides the action.
 * AutoSavePicture builds the file name from the template and the serial number held in the
 * settings, and saves through the image codecs. It then writes the chosen format, the serial
 * number and the last folder back into the settings it is given.
 */
#include "dispatch.h"

#include <algorithm>

#include "base/file_name_template.h"
#include "base/system_helpers.h"
#include "imaging/image_io.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace kvc {

bool AutoOutputFolderUsable(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

DispatchPlan PlanDispatch(int destination, const QString& autoOutputFolder) {
    DispatchPlan plan;
    // An automatic save without an existing folder falls back to the editor and records this in
    // the plan. The switch below then runs on the replaced value.
    if (destination == 3 && !AutoOutputFolderUsable(autoOutputFolder)) {
        plan.switchedToEditor = true;
        destination = 0;
    }
    // Any value outside 1..4, negative ones included, ends in the editor.
    switch (destination) {
    case 1:
        plan.action = DispatchAction::Clipboard;
        break;
    case 2:
        plan.action = DispatchAction::SaveAs;
        break;
    case 3:
        plan.action = DispatchAction::AutoSave;
        break;
    case 4:
        plan.action = DispatchAction::Print;
        break;
    default:
        plan.action = DispatchAction::ShowEditor;
        break;
    }
    return plan;
}

std::optional<int> DestinationNamed(const QString& name) {
    // The comparison is exact and case-sensitive, so "Editor" yields no destination.
    for (size_t i = 0; i < kDestinations.size(); ++i)
        if (name == QLatin1String(kDestinations[i].name))
            return int(i);
    return std::nullopt;
}

int DestinationOf(const QString& name, int fallback) {
    return DestinationNamed(name).value_or(fallback);
}

QStringList DestinationNames() {
    QStringList names;
    for (const DestinationInfo& d : kDestinations)
        names << QLatin1String(d.name);
    return names;
}

QString DestinationCaption(int destination) {
    // Out-of-range values take the nearest end: -1 gives the editor's caption, 7 the printer's.
    const size_t i = size_t(std::clamp(destination, 0, int(kDestinations.size()) - 1));
    return QCoreApplication::translate("kvc::Destinations", kDestinations[i].caption);
}

DeliveryOutcome SavePictureFile(const QImage& picture, const QString& path, int dotsPerInch,
                                int jpegQuality) {
    imaging::SaveOptions options;
    options.dotsPerInch = dotsPerInch;
    // A quality outside 10..100 is taken as 90, as in the automatic save.
    options.jpegQuality = jpegQuality < 10 || jpegQuality > 100 ? 90 : jpegQuality;
    const imaging::SaveResult r = imaging::SaveImageFile(picture, path, options);
    return DeliveryOutcome::Of(r.ok, r.error);
}

imaging::SaveOptions AutoSaveOptions(const TProgramSettings& s, int dotsPerInch) {
    imaging::SaveOptions options;
    options.dotsPerInch = dotsPerInch;
    options.jpegQuality =
        s.AutoJPEGQuality < 10 || s.AutoJPEGQuality > 100 ? 90 : s.AutoJPEGQuality;
    if (imaging::OutputFormatExtension(s.AutoOutputFormat) == QLatin1String(".pdf"))
        options.jpegQuality = 90;
    // The colour setting 0..6 gives 2..8 bits per pixel, which is 4..256 colours; any other value
    // gives 8.
    options.gifBitsPerPixel = s.AutoGIFColor >= 0 && s.AutoGIFColor <= 6 ? s.AutoGIFColor + 2 : 8;
    options.pngPalette = !s.AutoPNG16M;
    return options;
}

AutoSaveResult AutoSavePicture(const QImage& picture, int dotsPerInch, TProgramSettings& settings,
                               platform::Shell& shell) {
    AutoSaveResult result;
    const QString folder = IncludeBackslash(settings.AutoOutputFolder);
    // A template of only spaces counts as empty.
    const QString templ = settings.FilenameTemplate.trimmed().isEmpty() ? kDefaultFilenameTemplate
                                                                        : settings.FilenameTemplate;
    const QString ext = imaging::OutputFormatExtension(settings.AutoOutputFormat);
    // The format is recorded before the save and stays recorded even when the save fails.
    settings.NewImageSaveFormat = ext;
    // NextAutoSavePath is given the serial number in the settings; its earlier value is kept so
    // that a failed save can put it back.
    const qint32 serialBefore = settings.AutoSerial;
    result.path =
        NextAutoSavePath(folder, templ, ext, QDateTime::currentDateTime(), settings.AutoSerial);
    // The name is made up by the program in a folder others may share: a link planted there
    // must not lead the picture elsewhere.
    const imaging::SaveResult saved = imaging::SaveImageFile(
        picture, result.path, AutoSaveOptions(settings, dotsPerInch), platform::LinkAtName::Refuse);
    if (!saved.ok) {
        settings.AutoSerial = serialBefore; // nothing was saved under that number
        result.outcome = DeliveryOutcome::Failed(
            QCoreApplication::translate("kvc::TimgFrame",
                                        "無法儲存檔案，它可能是唯讀的或正被其他程式使用。") +
            QLatin1Char('\n') + saved.error);
        return result;
    }
    // Only a successful save records the folder as the last save path.
    settings.lastSaveAsPath = folder;
    if (settings.AutoOutputOpen) {
        shell.openFolder(folder);
        result.folderOpened = true;
    }
    return result;
}

} // namespace kvc
