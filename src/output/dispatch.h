#pragma once
// Where a finished capture goes: the choice of destination, the outcome of a delivery, and
// the automatic save into the output folder.

#include "base/program_settings.h"
#include "imaging/codecs/codec.h"

#include "platform/platform.h"

#include <QImage>
#include <QString>

namespace kvc {

enum class DispatchAction { ShowEditor, Clipboard, SaveAs, AutoSave, Print };
struct DispatchPlan {
    DispatchAction action = DispatchAction::ShowEditor;
    bool switchedToEditor = false; // the automatic save had no usable folder
};
DispatchPlan PlanDispatch(int destination, const QString& autoOutputFolder);

// Whether the automatic-save folder is usable.
bool AutoOutputFolderUsable(const QString& folder);

// Index 0..4 of a destination name of the command line; `fallback` for an empty or unknown one.
int DestinationOf(const QString& name, int fallback);

// What became of one delivery. A failed one carries the reason the user is shown.
struct DeliveryOutcome {
    enum class Result { Done, Cancelled, Failed };
    Result result = Result::Done;
    QString error;

    static DeliveryOutcome Done() { return {}; }
    static DeliveryOutcome Cancelled() { return {Result::Cancelled, QString()}; }
    static DeliveryOutcome Failed(const QString& why) { return {Result::Failed, why}; }
    static DeliveryOutcome Of(bool ok, const QString& whyNot) {
        return ok ? Done() : Failed(whyNot);
    }
    bool failed() const { return result == Result::Failed; }
    // The command line's exit code: 0 done, 1 cancelled, 2 failed.
    int exitCode() const {
        return result == Result::Done ? 0 : result == Result::Cancelled ? 1 : 2;
    }
};

// Writes the picture to `path` in the format of its extension.
DeliveryOutcome SavePictureFile(const QImage& picture, const QString& path, int dotsPerInch,
                                int jpegQuality);

// The encoder options of the automatic save: the JPEG quality (90 when out of 10..100, and
// always for PDF), GIF colours from the colour setting, PNG as 24-bit colour or a palette.
imaging::SaveOptions AutoSaveOptions(const TProgramSettings& settings, int dotsPerInch);

struct AutoSaveResult {
    DeliveryOutcome outcome;
    QString path;              // the file written
    bool folderOpened = false; // the output folder was shown as the settings ask
};
// Saves the picture under the next name of the file-name template in the output folder, with
// the automatic-save format and options; the serial number in `settings` moves on.
AutoSaveResult AutoSavePicture(const QImage& picture, int dotsPerInch, TProgramSettings& settings,
                               platform::Shell& shell);

} // namespace kvc
