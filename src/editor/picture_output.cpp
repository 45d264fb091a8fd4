/*
 * Turns a finished picture into a file, a print job or clipboard contents, and routes a capture to
 * the destination the panel chose. Save As runs in two steps. PlanSaveAs works out the proposed
 * name and the encoder options, and may show the chosen format's options dialog.
 * WritePlannedPicture then writes the file and records the folder, quality and format in the
 * program settings. SavePictureAs repeats these two steps until a write succeeds or the user
 * cancels. Printing first checks that any printer exists, then opens the print window where a
 * PrintPlacement says. Messages go through the request's or placement's Prompts, or through
 * message boxes when none is given.
 */
#include "picture_output.h"

#include "base/file_dialogs.h"
#include "base/file_name_template.h"
#include "base/system_helpers.h"
#include "base/texts.h"
#include "base/ui_helpers.h"
#include "forms/print_window.h"
#include "forms/save_options_dialog.h"
#include "imaging/codecs/jpeg.h"
#include "imaging/image_io.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>

namespace kvc {

namespace {

QString CannotWriteMessage() {
    return QCoreApplication::translate("kvc::TimgFrame",
                                       "無法儲存檔案，它可能是唯讀的或正被其他程式使用。");
}

// Compares codec entries rather than strings, so every extension that the lookup maps to the same
// codec as .jpg counts as JPEG.
bool IsJpegExtension(const QString& ext) {
    return imaging::CodecForExtension(ext) == imaging::CodecForExtension(QStringLiteral(".jpg"));
}

// The folder Save As starts in: the last one used while it exists, else the home folder.
QString StartFolder(const TProgramSettings& s) {
    return !s.lastSaveAsPath.isEmpty() && QFileInfo(s.lastSaveAsPath).isDir()
               ? IncludeBackslash(s.lastSaveAsPath)
               : IncludeBackslash(QDir::homePath());
}

// The quality a JPEG file was written with, when it is one; 0 otherwise.
int QualityOfJpegFile(const QString& path) {
    // Only the first 1 MiB (1 << 20 bytes) of the file is handed to the estimator.
    return imaging::EstimateJpegQuality(imaging::ReadPictureFile(path).left(1 << 20));
}

} // namespace

SavePlan PlanSaveAs(QWidget* parent, const QImage& picture, const SaveAsRequest& request,
                    TProgramSettings& s) {
    SavePlan plan;
    const QString& currentFile = request.currentFile;
    plan.options.dotsPerInch = request.dotsPerInch;
    // A stored quality outside 10..100 falls back to 90. For example, a stored 5 or 0 gives 90,
    // while 75 is kept.
    plan.options.jpegQuality = s.JPEGQuality < 10 || s.JPEGQuality > 100 ? 90 : s.JPEGQuality;
    // PNG16M set means full colour, so the palette option starts as its opposite.
    plan.options.pngPalette = !s.PNG16M;
    const QString folder = StartFolder(s);
    QString proposed;
    if (!currentFile.isEmpty()) {
        // An opened file is proposed under its own name, but in the start folder rather than in
        // its own folder.
        proposed = folder + QFileInfo(currentFile).fileName();
        if (IsJpegExtension(imaging::ExtensionOf(currentFile))) {
            // Reopening a JPEG proposes the quality it was written with. An estimate of 0 keeps
            // the quality from the settings.
            plan.estimatedQuality = QualityOfJpegFile(currentFile);
            if (plan.estimatedQuality > 0)
                plan.options.jpegQuality = plan.estimatedQuality;
        }
    } else {
        // A new capture: named from the template, in the last format written.
        const QString ext = imaging::CanWriteExtension(s.NewImageSaveFormat.toLower())
                                ? s.NewImageSaveFormat
                                : QStringLiteral(".jpg");
        // The checked extension is written back at once. A stored format that cannot be written
        // becomes .jpg even if the dialog is then cancelled.
        s.NewImageSaveFormat = ext;
        // A blank or all-space template falls back to the default one.
        const QString templ =
            s.FilenameTemplate.trimmed().isEmpty() ? kDefaultFilenameTemplate : s.FilenameTemplate;
        if (request.selectionOnly) {
            // A part of the picture: the template's name alone, so that the dialog opens in the
            // folder it used last, and no search for a free serial number.
            bool usedSerial = false;
            proposed = SanitizeFileName(ExpandFilenameTemplate(templ, QDateTime::currentDateTime(),
                                                               s.AutoSerial, &usedSerial)) +
                       ext;
            // The serial number moves on only when the expanded name actually used it.
            if (usedSerial)
                s.AutoSerial = SerialAfter(s.AutoSerial);
        } else {
            proposed =
                NextAutoSavePath(folder, templ, ext, QDateTime::currentDateTime(), s.AutoSerial);
        }
    }
    // The filter preselected in the dialog matches the proposed name's extension.
    QString selected = imaging::SaveFileFilterFor(imaging::ExtensionOf(proposed));
    QString path = AskFileToSave(parent, request.title, proposed,
                                 imaging::SaveFileFilters().join(QStringLiteral(";;")), &selected);
    path = path.trimmed();
    // A blank answer means the user cancelled. The plan's path is still empty here, which callers
    // read as cancelled.
    if (path.isEmpty())
        return plan;
    // A name typed without an extension takes the extension of the filter left selected.
    if (imaging::ExtensionOf(path).isEmpty())
        path += imaging::ExtensionOfSaveFilter(selected);
    const QString ext = imaging::ExtensionOf(path);
    // The options dialog starts from the plan's options and is given the source file's size, which
    // is 0 for a new capture. Cancelling it cancels the whole save, because plan.path has not been
    // set yet.
    if (TSaveOptionsDialog::HasOptions(ext)) {
        const qint64 sourceSize = currentFile.isEmpty() ? 0 : QFileInfo(currentFile).size();
        TSaveOptionsDialog dialog(ext, plan.options, parent, picture, sourceSize);
        if (dialog.exec() != QDialog::Accepted)
            return plan;
        plan.options = dialog.options();
    }
    // A PDF is always written with JPEG quality 90, whatever the options dialog chose.
    if (ext == QLatin1String(".pdf"))
        plan.options.jpegQuality = 90;
    plan.path = path;
    return plan;
}

bool WritePlannedPicture(const QImage& picture, const SavePlan& plan, QWidget* parent,
                         TProgramSettings& s, Prompts& prompts) {
    const imaging::SaveResult r = imaging::SaveImageFile(picture, plan.path, plan.options);
    // On failure the settings are left untouched, so the next dialog opens with the same
    // proposals.
    if (!r.ok) {
        prompts.tell(Prompts::Kind::Critical, parent,
                     CannotWriteMessage() + QLatin1Char('\n') + r.error, texts::EditorTitle());
        return false;
    }
    // Remembered once written: the dialog that asks again opens where saving last worked.
    s.lastSaveAsPath = IncludeBackslash(QFileInfo(plan.path).absolutePath());
    const QString ext = imaging::ExtensionOf(plan.path);
    // The quality becomes the new default only when it differs from the estimate for the source
    // file, so keeping a file's own quality leaves the user's default alone. For a new capture the
    // estimate is 0, so the chosen quality is stored.
    if (IsJpegExtension(ext) && plan.options.jpegQuality != plan.estimatedQuality)
        s.JPEGQuality = plan.options.jpegQuality;
    // The format remembered for new captures keeps the suffix as the user typed it, with a leading
    // dot. An extension that cannot be written falls back to .jpg.
    const QString typed = QFileInfo(plan.path).suffix();
    s.NewImageSaveFormat =
        imaging::CanWriteExtension(ext) ? QLatin1Char('.') + typed : QStringLiteral(".jpg");
    return true;
}

QString SavePictureAs(QWidget* parent, const QImage& picture, const SaveAsRequest& request,
                      TProgramSettings& settings) {
    // Each round plans again from the settings, which a failed write left unchanged.
    for (;;) {
        const SavePlan plan = PlanSaveAs(parent, picture, request, settings);
        if (plan.path.isEmpty())
            return {};
        if (!WritePlannedPicture(picture, plan, parent, settings,
                                 request.prompts ? *request.prompts : MessageBoxPrompts()))
            continue; // another place or name may work; the picture stays
        // The PNG colour depth choice is remembered only after a PNG was actually written.
        if (imaging::ExtensionOf(plan.path) == QLatin1String(".png"))
            settings.PNG16M = !plan.options.pngPalette;
        return plan.path;
    }
}

bool PrintPictureOn(QPrinter& printer, const QImage& picture, int dotsPerInch,
                    const PrintPlacement& placement, TProgramSettings& settings) {
    TPrintWindow dialog(settings, picture, dotsPerInch, dotsPerInch, printer, placement.owner);
    // Qt::Window makes the dialog a top-level window with a taskbar button of its own while
    // placement.owner still owns it.
    if (placement.ownTaskbarButton)
        dialog.setWindowFlag(Qt::Window);
    CentreOnMonitor(&dialog, placement.monitor);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

Prompts& PromptsOf(const PrintPlacement& placement) {
    return placement.prompts ? *placement.prompts : MessageBoxPrompts();
}

} // namespace

bool PrintPicture(const QImage& picture, int dotsPerInch, const PrintPlacement& placement,
                  TProgramSettings& settings) {
    // With no printer installed the print window is never shown. The user is told why, and false
    // is returned, as for a cancel.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        PromptsOf(placement).tell(Prompts::Kind::Critical, placement.owner, NoPrinterMessage());
        return false;
    }
    // HighResolution makes the printer work at the device's resolution rather than the screen's.
    QPrinter printer(QPrinter::HighResolution);
    return PrintPictureOn(printer, picture, dotsPerInch, placement, settings);
}

bool CopyPictureToClipboard(const QImage& picture) {
    // A null picture is never put on the clipboard.
    if (picture.isNull())
        return false;
    QGuiApplication::clipboard()->setImage(picture);
    // setImage reports nothing, so success is judged by reading the clipboard back and checking
    // that it holds an image.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

DeliveryResult DeliverPicture(DispatchAction action, const QImage& picture, int dotsPerInch,
                              const PrintPlacement& placement, TProgramSettings& settings,
                              platform::Shell& shell) {
    switch (action) {
    // The editor destination is left to the caller. This case falls through to the final Done.
    case DispatchAction::ShowEditor:
        break;
    case DispatchAction::Clipboard:
        return {DeliveryOutcome::Of(CopyPictureToClipboard(picture), texts::ClipboardRefused())};
    case DispatchAction::SaveAs: {
        // An empty capture is reported and counted as cancelled, so no dialog opens for it.
        if (picture.isNull()) {
            PromptsOf(placement).tell(Prompts::Kind::Information, placement.owner,
                                      EmptyImageMessage(), texts::EditorTitle());
            return {DeliveryOutcome::Cancelled()};
        }
        // With no current file and selectionOnly false, the proposed name is the template's next
        // free file in the start folder.
        const SaveAsRequest request{QCoreApplication::translate("kvc::TimgFrame", "另存為"),
                                    {},
                                    false,
                                    dotsPerInch,
                                    placement.prompts};
        return {SavePictureAs(placement.owner, picture, request, settings).isEmpty()
                    ? DeliveryOutcome::Cancelled()
                    : DeliveryOutcome::Done()};
    }
    case DispatchAction::AutoSave: {
        // The automatic save's outcome is passed on, together with whether it opened the output
        // folder.
        const AutoSaveResult saved = AutoSavePicture(picture, dotsPerInch, settings, shell);
        return {saved.outcome, saved.folderOpened};
    }
    case DispatchAction::Print:
        return {PrintPicture(picture, dotsPerInch, placement, settings)
                    ? DeliveryOutcome::Done()
                    : DeliveryOutcome::Cancelled()};
    }
    // Reached by ShowEditor and by any action value that the cases above do not handle.
    return {DeliveryOutcome::Done()};
}

} // namespace kvc
