#include "dispatch.h"

#include "base/file_name_template.h"
#include "base/system_helpers.h"
#include "imaging/image_io.h"

#include <QFileInfo>
#include <QStringList>

namespace kvc {

bool AutoOutputFolderUsable(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

DispatchPlan PlanDispatch(int destination, const QString& autoOutputFolder) {
    DispatchPlan plan;
    if (destination == 3 && !AutoOutputFolderUsable(autoOutputFolder)) {
        plan.switchedToEditor = true;
        destination = 0;
    }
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

int DestinationOf(const QString& name, int fallback) {
    static const QStringList names{"editor", "clipboard", "saveas", "auto", "printer"};
    const qsizetype i = names.indexOf(name);
    return i < 0 ? fallback : int(i);
}

DeliveryOutcome SavePictureFile(const QImage& picture, const QString& path, int dotsPerInch,
                                int jpegQuality) {
    imaging::SaveOptions options;
    options.dotsPerInch = dotsPerInch;
    options.jpegQuality = jpegQuality < 10 || jpegQuality > 100 ? 90 : jpegQuality;
    const imaging::SaveResult r = imaging::SaveImageFile(picture, path, options);
    return DeliveryOutcome::Of(r.ok, r.error);
}

AutoSaveResult AutoSavePicture(const QImage& picture, int dotsPerInch, TProgramSettings& settings,
                               platform::Shell& shell) {
    AutoSaveResult result;
    const QString folder = IncludeBackslash(settings.AutoOutputFolder);
    const QString templ = settings.FilenameTemplate.trimmed().isEmpty() ? kDefaultFilenameTemplate
                                                                        : settings.FilenameTemplate;
    // Formats whose writers are not built yet are saved as PNG.
    QString ext = AutoFormatExtension(settings.AutoOutputFormat);
    if (!imaging::CanWriteExtension(ext))
        ext = QStringLiteral(".png");
    result.path =
        NextAutoSavePath(folder, templ, ext, QDateTime::currentDateTime(), settings.AutoSerial);
    result.outcome = SavePictureFile(picture, result.path, dotsPerInch, settings.AutoJPEGQuality);
    if (result.outcome.failed())
        return result;
    settings.lastSaveAsPath = folder;
    if (settings.AutoOutputOpen) {
        shell.openFolder(folder);
        result.folderOpened = true;
    }
    return result;
}

} // namespace kvc
