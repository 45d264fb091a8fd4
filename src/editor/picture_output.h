#pragma once
// What becomes of a finished picture, as the editor's buttons and the capture delivery both do
// it: the Save As dialog and its file, the print window, the clipboard, and the delivery of a
// capture to the destination the panel chose. Free functions: a capture is delivered without
// going through an editor window's buttons.

#include "base/prompts.h"
#include "base/settings/program_settings.h"
#include "imaging/codecs/codec.h"
#include "output/dispatch.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QString>

class QPrinter;
class QWidget;

namespace kvc {

// A file to write and how: the outcome of the save dialog and the encoder options.
struct SavePlan {
    QString path; // empty: cancelled
    imaging::SaveOptions options;
    int estimatedQuality = 0; // the JPEG quality the current file was written with, if known
};

inline QString EmptyImageMessage() {
    return QCoreApplication::translate("kvc::TimgFrame", "不能儲存一個空圖像。");
}

struct SaveAsRequest {
    QString title;              // the dialog's caption
    QString currentFile;        // the file the picture came from: its name and quality proposed
    bool selectionOnly = false; // a part of the picture: the template's name alone
    int dotsPerInch = 96;
    Prompts* prompts = nullptr; // says why a file could not be written; none: message boxes
};

// The save dialog (and the options dialog of the chosen format); an empty path when cancelled.
SavePlan PlanSaveAs(QWidget* parent, const QImage& picture, const SaveAsRequest& request,
                    TProgramSettings& settings);
// Writes the picture as planned and remembers the folder, format and quality; a failure is
// reported to the user and gives false.
bool WritePlannedPicture(const QImage& picture, const SavePlan& plan, QWidget* parent,
                         TProgramSettings& settings, Prompts& prompts = MessageBoxPrompts());
// The save dialog and the write, asked again while the write fails; the file written, empty
// when the user cancelled.
QString SavePictureAs(QWidget* parent, const QImage& picture, const SaveAsRequest& request,
                      TProgramSettings& settings);

// Where the print window opens: its owner, whether it has a taskbar button of its own (for the
// capture panel), and the monitor it is centred on (none: where it opens).
struct PrintPlacement {
    QWidget* owner = nullptr;
    bool ownTaskbarButton = false;
    QRect monitor;
    Prompts* prompts = nullptr; // none: message boxes
};
// The print window for `picture` on `printer`; true when it was printed.
bool PrintPictureOn(QPrinter& printer, const QImage& picture, int dotsPerInch,
                    const PrintPlacement& placement, TProgramSettings& settings);
// The same on the system's printer; without any printer the user is told so and it gives false.
bool PrintPicture(const QImage& picture, int dotsPerInch, const PrintPlacement& placement,
                  TProgramSettings& settings);

// Puts the picture on the clipboard; true when the clipboard holds a picture afterwards.
bool CopyPictureToClipboard(const QImage& picture);

struct DeliveryResult {
    DeliveryOutcome outcome;
    bool folderOpened = false; // the automatic save showed the output folder
};
// Delivers a capture to the clipboard, the Save As dialog, the automatic save or the printer
// (the editor destination is the caller's: it shows the editor). `placement.owner` is the
// capture panel; the automatic save moves the serial number in `settings` on and opens its
// folder through `shell` when the settings ask.
DeliveryResult DeliverPicture(DispatchAction action, const QImage& picture, int dotsPerInch,
                              const PrintPlacement& placement, TProgramSettings& settings,
                              platform::Shell& shell);

} // namespace kvc
