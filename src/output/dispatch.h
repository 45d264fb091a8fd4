#pragma once
// Where a finished capture goes: the choice of destination, the outcome of a delivery, and
// the automatic save into the output folder.

#include "base/settings/program_settings.h"
#include "imaging/codecs/codec.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kvc {

enum class DispatchAction { ShowEditor, Clipboard, SaveAs, AutoSave, Print };
struct DispatchPlan {
    DispatchAction action = DispatchAction::ShowEditor;
    bool switchedToEditor = false; // the automatic save had no usable folder
};
DispatchPlan PlanDispatch(int destination, const QString& autoOutputFolder);

// Whether the automatic-save folder is usable.
bool AutoOutputFolderUsable(const QString& folder);

// The five destinations in the order of the destination setting (0 the editor .. 4 the
// printer): the name the command line gives each and the caption of the panel's list.
struct DestinationInfo {
    const char* name;
    const char* caption; // translation context "kvc::Destinations"
};
inline constexpr std::array<DestinationInfo, 5> kDestinations{{
    {"editor", QT_TRANSLATE_NOOP("kvc::Destinations", "到編輯器")},
    {"clipboard", QT_TRANSLATE_NOOP("kvc::Destinations", "到剪貼簿")},
    {"saveas", QT_TRANSLATE_NOOP("kvc::Destinations", "到檔案")},
    {"auto", QT_TRANSLATE_NOOP("kvc::Destinations", "到檔案 (自動儲存)")},
    {"printer", QT_TRANSLATE_NOOP("kvc::Destinations", "到印表機")},
}};
// The destination a command-line name stands for; none for an unknown name.
std::optional<int> DestinationNamed(const QString& name);
QStringList DestinationNames();
QString DestinationCaption(int destination);
// The destination a command-line name stands for; `fallback` for an empty or unknown one.
int DestinationOf(const QString& name, int fallback);

// What became of one delivery. A failed one carries the reason the user is shown.
struct DeliveryOutcome {
    // Incomplete: delivered, but the capture ended before what was asked for (`error` says why).
    enum class Result { Done, Cancelled, Failed, Incomplete };
    Result result = Result::Done;
    QString error;

    static DeliveryOutcome Done() { return {}; }
    static DeliveryOutcome Cancelled() { return {Result::Cancelled, QString()}; }
    static DeliveryOutcome Failed(const QString& why) { return {Result::Failed, why}; }
    static DeliveryOutcome Incomplete(const QString& why) { return {Result::Incomplete, why}; }
    static DeliveryOutcome Of(bool ok, const QString& whyNot) {
        return ok ? Done() : Failed(whyNot);
    }
    bool failed() const { return result == Result::Failed; }
    // The command line's exit code: 0 done, 1 cancelled, 2 failed or incomplete.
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
