// The capture panel's pipeline: from a capture command to the picture delivered.
#include "file_name_template.h"
#include "main_panel.h"
#include "sound.h"
#include "system_helpers.h"
#include "ui_helpers.h"

#include "capture/freehand_capture.h"
#include "capture/rectangle_capture.h"
#include "capture/window_capture.h"
#include "imaging/image_io.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QThread>

namespace kvc {
namespace {

// The responder is moved out and cleared before it is called, so a request is answered at most
// once although several paths call Respond; later calls find it empty and do nothing.
void Respond(CaptureRequest& request, int code, const QString& message = QString()) {
    if (request.respond) {
        auto respond = std::move(request.respond);
        request.respond = nullptr;
        respond({code, message});
    }
}

} // namespace

// Created on first use with a callback that clears the capture region; the panel's monitor is
// recomputed from the panel's current centre on every call, since the panel may have moved.
EditorContext& TMainPanel::editorContext() {
    if (!editorContext_) {
        const QPoint c = geometry().center();
        editorContext_ = std::make_unique<EditorContext>(EditorContext{
            settings_, platform_, MonitorRectAt(platform_.desktop->monitors(), c.x(), c.y()),
            [this] { shape_.HasCaptureRegion = false; }});
    }
    const QPoint c = geometry().center();
    editorContext_->panelMonitor = MonitorRectAt(platform_.desktop->monitors(), c.x(), c.y());
    return *editorContext_;
}

std::unique_ptr<TMainWin> TMainPanel::NewEditor() {
    return std::make_unique<TMainWin>(editorContext());
}

// Answers 2 with the busy message while another capture runs, and only the five listed modes go
// on. Otherwise it hides the panel, waits the delay, takes the picture by the mode, loads it into
// a new editor and hands over to FinishCapture, which answers the request and clears Busy. An
// exception drops the editor, so FinishCapture answers without delivering.
void TMainPanel::RunCapture(CaptureMode mode, bool fromTray, CaptureRequest request) {
    if (Busy) {
        // The message box appears only when an editor exists and the request has no responder;
        // BusyMessageShown is set while the box is open, so BusyRule sees it for any capture asked
        // for meanwhile.
        if (CaptureEditor &&
            BusyRule(true, BusyMessageShown) == BusyResponse::ShowEditorWithMessage &&
            !request.respond) {
            BusyMessageShown = true;
            CaptureEditor->showNormal();
            ForceForegroundWindow(platform_, CaptureEditor.get());
            QMessageBox::information(CaptureEditor.get(), kProgramTitle, kBusyMessage);
            BusyMessageShown = false;
        }
        Respond(request, 2, kBusyMessage);
        return;
    }
    if (mode != CaptureMode::ActiveWindow && mode != CaptureMode::FullScreen &&
        mode != CaptureMode::Rectangle && mode != CaptureMode::WindowObject &&
        mode != CaptureMode::Freehand) {
        Respond(request, 2, QStringLiteral("this capture mode is not available yet"));
        return;
    }
    if (StartUpTimer.isActive())
        StartUpTimerTimer(); // finish a silent start first: the panel stays hidden afterwards
    if (fromTray)
        LetMenuVanish();
    Busy = true;
    PanelWasVisible = isVisible();
    shape_.HasCaptureRegion = false;
    try {
        HidePanelForCapture();
        // A negative delay in the request means none was given, so the setting applies; zero is a
        // real request for no delay.
        WaitCaptureDelay(request.delaySeconds >= 0 ? request.delaySeconds
                                                   : settings_.DelayBeforeCapture);
        std::optional<QImage> shot;
        bool postProcessed = false;
        captureCancelled_ = false;
        if (mode == CaptureMode::Rectangle || mode == CaptureMode::WindowObject ||
            mode == CaptureMode::Freehand) {
            shot = RunOverlay(mode);
            postProcessed = true; // the overlay ran the caption and effects itself
            // An overlay with no picture counts as cancelled, and because postProcessed is set
            // these modes never fall back to the full screen.
            captureCancelled_ = !shot.has_value();
        } else if (mode == CaptureMode::ActiveWindow) {
            shot = CaptureActiveWindowImage(platform_, settings_, shape_);
        }
        // Active-window mode with no foreground window, or an empty one, reaches the full-screen
        // grab here.
        if (!shot && !postProcessed)
            shot = CaptureFullScreenImage(platform_, settings_, shape_);
        // A null image leaves no editor, which FinishCapture answers with "the screen could not be
        // read".
        if (shot && !shot->isNull()) {
            CaptureEditor = NewEditor();
            if (!postProcessed) {
                // The caption text has to be asked for before ApplyCaption, which stamps nothing
                // while the text is empty.
                if (settings_.UseCaption)
                    AskCaptionText(true, false);
                ApplyEffects(*shot, false);
                ApplyCaption(*shot, false);
            }
            CaptureEditor->LoadCapture(*shot,
                                       GetOutputDPI(settings_, platform_.desktop->screenDpi()));
            PlayCaptureSound();
        }
        // Set even when no picture was taken; FinishCapture reads it only when an editor exists.
        ForegroundTakeover = TakesForeground(mode);
    } catch (...) {
        CaptureEditor.reset();
    }
    FinishCapture(request);
}

// Records the shape so the editor's commands see a region with its origin at the picture's
// top-left corner and bounds the size of the picture.
std::optional<QImage> TMainPanel::AdoptShape(const std::optional<ShapedCapture>& capture) {
    if (!capture)
        return std::nullopt;
    shape_.CaptureRegion = capture->region;
    shape_.HasCaptureRegion = true;
    shape_.CaptureRegionBounds = QRect(QPoint(0, 0), capture->picture.size());
    return capture->picture;
}

// Rectangle captures return without AdoptShape, so HasCaptureRegion stays false as RunCapture left
// it.
std::optional<QImage> TMainPanel::RunOverlay(CaptureMode mode) {
    // The window map comes from the live desktop, before the grab freezes it.
    CandidateMap candidates;
    if (mode == CaptureMode::WindowObject)
        candidates.BuildCandidates(platform_.windows->snapshot(),
                                   platform_.desktop->virtualDesktop(), IsWindowsVistaFamily());
    // A failed grab gives no picture, which RunCapture then reports as cancelled.
    const QImage frozen = GrabDesktop(platform_, settings_.DisplayMouseCursor);
    if (frozen.isNull())
        return std::nullopt;
    OverlayHooks hooks;
    hooks.useCaption = settings_.UseCaption;
    hooks.askCaptionText = [this] { AskCaptionText(false, false); };
    hooks.applyEffects = [this](QImage& img) { ApplyEffects(img, false); };
    hooks.applyCaption = [this](QImage& img) { ApplyCaption(img, false); };
    hooks.setKeyColor = [this](unsigned int colour) { shape_.CaptureKeyColor = TColor(colour); };
    if (mode == CaptureMode::Freehand) {
        // A freehand capture never gets a torn edge; shadow and watermark apply as set.
        hooks.applyEffects = [this](QImage& img) {
            // The torn-edge setting is switched off only for the length of the call and put back
            // straight after, so the stored settings keep the user's choice.
            const bool torn = settings_.UseTornEdge;
            settings_.UseTornEdge = false;
            ApplyEffects(img, false);
            settings_.UseTornEdge = torn;
        };
        const QPoint c = geometry().center();
        TCaptureFreeHand overlay(platform_, frozen,
                                 MonitorRectAt(platform_.desktop->monitors(), c.x(), c.y()),
                                 OutsideFillColor(settings_), hooks);
        return AdoptShape(overlay.Run());
    }
    FlushMouseMessages();
    if (mode == CaptureMode::WindowObject) {
        TCaptureWindows overlay(platform_, frozen, std::move(candidates),
                                OutsideFillColor(settings_), hooks);
        return AdoptShape(overlay.Run());
    }
    const QPoint c = geometry().center();
    TRectangleCapture overlay(platform_, frozen,
                              MonitorRectAt(platform_.desktop->monitors(), c.x(), c.y()), hooks);
    return overlay.Run();
}

void TMainPanel::AskCaptionText(bool ownTaskbarButton, bool force) {
    Q_UNUSED(ownTaskbarButton);
    // The text is cleared first, so with captions off ApplyCaption finds it empty and stamps
    // nothing.
    shape_.CaptionText.clear();
    if (!settings_.UseCaption && !force)
        return;
    // The caption input dialog is not built yet: no text, so no caption is stamped.
}

void TMainPanel::ApplyEffects(QImage& bitmap, bool force) {
    Q_UNUSED(bitmap);
    if (!force && !settings_.UseEffects)
        return;
    if (!settings_.UseDropShadow && !settings_.UseTornEdge && !settings_.UseWatermark)
        return;
    // The edge-effects renderer is not built yet: the picture stays as it is.
}

void TMainPanel::ApplyCaption(QImage& bitmap, bool force) {
    Q_UNUSED(bitmap);
    if (!(settings_.UseCaption || force) || shape_.CaptionText.isEmpty())
        return;
    // The caption renderer is not built yet.
}

void TMainPanel::HidePanelForCapture() {
    // The longer wait applies when the panel was on screen or the program held the active window,
    // so the panel is gone from the screen before the grab; either way the foreground window is
    // recorded last so the dispatch can give it back.
    if (isVisible() || QApplication::activeWindow()) {
        hide();
        QThread::msleep(50);
        PumpMessages(1);
        PumpMessages(5);
        QThread::msleep(200);
        PumpMessages(5);
    } else {
        PumpMessages(5);
        QThread::msleep(150);
        PumpMessages(5);
    }
    PreviousForeground = platform_.windows->foregroundWindow();
}

void TMainPanel::WaitCaptureDelay(double seconds) {
    const int whole = int(seconds);
    // A fractional value such as 2.5 is slept as 2500 ms with no tones; whole values such as 3 go
    // step by step through DelaySchedule and its tones.
    if (seconds > 0 && seconds != whole) {
        QThread::msleep(static_cast<unsigned long>(seconds * 1000)); // fractional: plain wait
        return;
    }
    for (const DelayStep& step :
         DelaySchedule(whole, settings_.AudioNotification, HasAudioOutput())) {
        QThread::msleep(static_cast<unsigned long>(step.sleepMs));
        if (step.toneHz > 0)
            PlayTone(step.toneHz, step.toneMs);
    }
}

void TMainPanel::PlayCaptureSound() {
    if (settings_.AudioNotification)
        PlayClickSound();
}

void TMainPanel::TakeForeground() {
    // A tiny window of ours made active through the window manager, so that the dialogs of the
    // dispatch open in front of the program that had the focus.
    const QRect first = platform_.desktop->monitors().value(0);
    QWidget probe(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    // The 2 x 2 probe sits in the bottom-right corner of the first monitor, for example at (1918,
    // 1078) on a 1920 x 1080 monitor at the origin.
    probe.setGeometry(first.left() + first.width() - 2, first.top() + first.height() - 2, 2, 2);
    probe.show();
    ForceForegroundWindow(platform_, &probe);
    PumpMessages(2);
    probe.hide();
}

void TMainPanel::FinishCapture(CaptureRequest& request) {
    if (CaptureEditor) {
        const int destination = DestinationOf(request.destination, settings_.CaptureDestination);
        // No takeover for an explicit output file, for destination 1, or for destination 2 when
        // automatic save is on.
        if (ForegroundTakeover && request.outputFile.isEmpty() && destination != 1 &&
            !(destination == 2 && settings_.AutoSave))
            TakeForeground();
        EditorTimerTimer(request);
        return;
    }
    if (PanelWasVisible)
        ShowPanel();
    Busy = false;
    ScheduleMemoryTrim();
    // Without an editor the user either left the overlay or no picture was read; code 1 answers
    // the first, 2 the second.
    if (captureCancelled_)
        Respond(request, 1, QStringLiteral("cancelled"));
    else
        Respond(request, 2, QStringLiteral("the screen could not be read"));
}

void TMainPanel::DeliverFailed(const QString& error) {
    // A failed delivery must not lose the picture: say why, then open it in the editor.
    QMessageBox::critical(CaptureEditor.get(), kProgramTitle, error);
    ShowEditorModal();
}

bool TMainPanel::AutoSaveCapture(QString& error) {
    const QString folder = IncludeBackslash(settings_.AutoOutputFolder);
    // An empty or blank template falls back to the default template.
    const QString templ = settings_.FilenameTemplate.trimmed().isEmpty()
                              ? kDefaultFilenameTemplate
                              : settings_.FilenameTemplate;
    // Formats whose writers are not built yet are saved as PNG.
    QString ext = AutoFormatExtension(settings_.AutoOutputFormat);
    if (!imaging::CanWriteExtension(ext))
        ext = QStringLiteral(".png");
    const QString path =
        NextAutoSavePath(folder, templ, ext, QDateTime::currentDateTime(), settings_.AutoSerial);
    imaging::SaveOptions options;
    // Qualities below 10 or above 100 become 90: a stored 5 saves at 90, a stored 75 as it is.
    options.jpegQuality = settings_.AutoJPEGQuality < 10 || settings_.AutoJPEGQuality > 100
                              ? 90
                              : settings_.AutoJPEGQuality;
    options.dotsPerInch = CaptureEditor->ImageFrame()->ImageEn()->dpi();
    const imaging::SaveResult r =
        imaging::SaveImageFile(CaptureEditor->ImageFrame()->ImageEn()->image(), path, options);
    if (!r.ok) {
        error = r.error;
        return false;
    }
    // Only a successful save records the folder and may open it; OutputFolderOpened then keeps the
    // previous foreground window from being reactivated over the opened folder.
    settings_.lastSaveAsPath = folder;
    if (settings_.AutoOutputOpen) {
        platform_.shell->openFolder(folder);
        OutputFolderOpened = true;
    }
    return true;
}

void TMainPanel::EditorTimerTimer(CaptureRequest& request) {
    if (!CaptureEditor)
        return;
    OutputFolderOpened = false;
    // A call that arrives while a dispatch is under way skips delivery and goes straight to the
    // cleanup below.
    if (!dispatching_) {
        dispatching_ = true;
        const QImage picture = CaptureEditor->ImageFrame()->ImageEn()->image();
        if (!request.outputFile.isEmpty()) {
            imaging::SaveOptions options;
            options.dotsPerInch = CaptureEditor->ImageFrame()->ImageEn()->dpi();
            options.jpegQuality = settings_.AutoJPEGQuality;
            const imaging::SaveResult r =
                imaging::SaveImageFile(picture, request.outputFile, options);
            // An explicit output file bypasses the destination setting; a failed write is answered
            // 2 and the picture then opens in the editor.
            Respond(request, r.ok ? 0 : 2, r.error);
            if (!r.ok)
                DeliverFailed(r.error);
        } else {
            const int destination =
                DestinationOf(request.destination, settings_.CaptureDestination);
            const DispatchPlan plan = PlanDispatch(destination, settings_.AutoOutputFolder);
            // When automatic save had no usable folder the stored destination switches to the
            // editor, but only if the request did not name a destination of its own.
            if (plan.switchedToEditor && request.destination.isEmpty())
                SetDestination(0);
            switch (plan.action) {
            case DispatchAction::ShowEditor:
                Respond(request, 0);
                ShowEditorModal();
                break;
            case DispatchAction::Clipboard: {
                CaptureEditor->ImageFrame()->CopyToClipboard();
                const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                // Success is judged by reading the clipboard back: it must hold image data
                // afterwards.
                const bool ok = data && data->hasImage();
                Respond(request, ok ? 0 : 2,
                        ok ? QString() : QStringLiteral("the clipboard did not take the picture"));
                if (!ok)
                    DeliverFailed(QStringLiteral("無法將圖像複製到剪貼簿。"));
                break;
            }
            case DispatchAction::SaveAs: {
                const bool written = CaptureEditor->ImageFrame()->BntSaveClick(this);
                // The save and print dialogs answer 1 when they end without writing or printing,
                // the same code as a cancelled capture.
                Respond(request, written ? 0 : 1,
                        written ? QString() : QStringLiteral("cancelled"));
                break;
            }
            case DispatchAction::AutoSave: {
                QString error;
                const bool ok = AutoSaveCapture(error);
                if (Initialized)
                    SaveSettings(); // the serial number moved on
                Respond(request, ok ? 0 : 2, error);
                if (!ok)
                    DeliverFailed(error);
                break;
            }
            case DispatchAction::Print: {
                const bool printed = CaptureEditor->ImageFrame()->BntPrintClick(this);
                Respond(request, printed ? 0 : 1,
                        printed ? QString() : QStringLiteral("cancelled"));
                break;
            }
            }
        }
        dispatching_ = false;
    }
    // A branch above has normally answered already, so this answer of 0 takes effect only when
    // none did, as on a nested call.
    Respond(request, 0);
    CaptureEditor.reset();
    if (PanelWasVisible)
        ShowPanel();
    Busy = false;
    if (!OutputFolderOpened)
        RestorePreviousForeground();
    ScheduleMemoryTrim();
}

void TMainPanel::ShowEditorModal() {
    if (!CaptureEditor)
        return;
    CaptureEditor->ShowAndWait();
    ApplySkin();
}

void TMainPanel::RestorePreviousForeground() {
    // Nothing is reactivated when no window was recorded or the recorded one is the panel itself,
    // and a window that no longer exists is left alone.
    if (PreviousForeground == platform::kNoWindow ||
        PreviousForeground == platform::WindowId(winId()))
        return;
    if (platform_.windows->info(PreviousForeground))
        platform_.windows->activate(PreviousForeground);
}

} // namespace kvc
