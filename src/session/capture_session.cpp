/*
 * Runs the program's commands from start to end: captures, opening and viewing files, dropped
 * pictures and the screen tools. Each command refuses itself while BusyState is set, and otherwise
 * holds a BusyGuard while it runs. A capture hides the panel and records the foreground window,
 * waits the delay, and takes the picture, either through an overlay over a frozen grab or
 * directly. It then loads the picture into a hidden editor and dispatches it; every path ends by
 * showing the panel again if it was up and calling EndCommand. A request from another instance is
 * answered once through Respond, while editor_, panelWasVisible_, previousForeground_ and
 * dispatching_ carry state between the steps.
 */
#include "capture_session.h"

#include "sound.h"

#include "base/custom_cursors.h"
#include "base/log_categories.h"
#include "base/system_helpers.h"
#include "base/texts.h"
#include "base/ui_helpers.h"
#include "capture/capture_commands.h"
#include "capture/color_picker.h"
#include "capture/freehand_capture.h"
#include "capture/post_process.h"
#include "capture/rectangle_capture.h"
#include "capture/screen_magnifier.h"
#include "capture/scrolling_capture.h"
#include "capture/window_capture.h"
#include "editor/main_win.h"
#include "editor/viewer/full_screen_preview.h"
#include "effects/edge_effects.h"
#include "effects/forms/comment_settings.h"
#include "effects/forms/edge_settings.h"
#include "effects/forms/multiline_input.h"
#include "effects/post_processing.h"
#include "imaging/image_io.h"
#include "output/dispatch.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QThread>

#include <exception>

namespace kvc {
namespace {

// Answers the command that asked for the capture, once; later calls do nothing.
void Respond(CaptureRequest& request, const DeliveryOutcome& outcome) {
    // The responder is moved out and the member cleared before the call, so any later call, a
    // re-entrant one included, finds nothing to answer.
    if (request.respond) {
        auto respond = std::move(request.respond);
        request.respond = nullptr;
        // A cancel is reported as the text "cancelled"; any other outcome passes on its error text
        // with its exit code.
        const QString message = outcome.result == DeliveryOutcome::Result::Cancelled
                                    ? QStringLiteral("cancelled")
                                    : outcome.error;
        respond({outcome.exitCode(), message});
    }
}

} // namespace

// Pauses default to a real thread sleep until setClock replaces them.
CaptureSession::CaptureSession(platform::Platform& platform, TProgramSettings& settings,
                               const SettingsFolders& folders, QString programFolder, bool headless,
                               PanelSide& panel, Prompts& prompts)
    : platform_(platform), settings_(settings), folders_(folders),
      programFolder_(std::move(programFolder)), headless_(headless), panel_(panel),
      prompts_(prompts), pause_([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }) {}

CaptureSession::~CaptureSession() = default;

void CaptureSession::setClock(SettleClock clock) {
    // From here on, the session's own pauses and the scrolling overlay run on the same clock.
    pause_ = clock.sleep;
    settleClock_ = std::move(clock);
}

// =================================================================== editor services

EditorContext& CaptureSession::editorContext() {
    if (!editorContext_) {
        // Made on first use and then kept, so every editor shares one context.
        editorContext_ = std::make_unique<EditorContext>(
            EditorContext{settings_, platform_, panel_.monitor(), folders_, this, &prompts_});
    }
    // Refreshed on every call, since the panel may have moved to another monitor after the context
    // was made.
    editorContext_->panelMonitor = panel_.monitor();
    return *editorContext_;
}

QRect CaptureSession::dialogMonitor() const {
    // Without an editor, dialogs go on the panel's monitor; with one, they go on the monitor under
    // the centre of the editor's frame.
    if (!editor_)
        return panel_.monitor();
    const QPoint c = editor_->frameGeometry().center();
    return MonitorRectAt(platform_.desktop->monitors(), c.x(), c.y());
}

std::unique_ptr<TMainWin> CaptureSession::NewEditor() {
    return std::make_unique<TMainWin>(editorContext());
}

void CaptureSession::CloseEditor() {
    if (editor_)
        editor_->close();
}

void CaptureSession::ShowEditorModal() {
    if (!editor_)
        return;
    // Blocks in the editor's own loop until it closes; only then is the panel told.
    editor_->ShowAndWait();
    panel_.editorClosed();
}

void CaptureSession::EndCommand() {
    panel_.commandEnded();
}

// =================================================================== captures

void CaptureSession::Run(CaptureMode mode, CaptureRequest request) {
    if (busy()) {
        // A hotkey has no responder, so it brings up the editor with the busy message. A request
        // from another instance is answered with the failure instead; Respond does nothing in the
        // hotkey case.
        if (!request.respond)
            ShowBusyEditor();
        Respond(request, DeliveryOutcome::Failed(texts::BusyMessage()));
        return;
    }
    // May turn a window mode into Rectangle, or answer the request and stop, before the busy state
    // is taken.
    if (!AdaptToDesktop(mode, request))
        return;
    BusyGuard guard(busy_);
    // Kept for Finish, Dispatch and the error path, which show the panel again only when it was
    // up.
    panelWasVisible_ = panel_.inSight();
    // This value stands when Take throws, so Finish then reports an unreadable screen.
    Capture capture = Capture::Ended(Capture::Status::ScreenUnreadable);
    try {
        capture = Take(mode, request);
        // Recorded for Finish, which decides from it whether to bring a window of ours to the
        // front.
        takesForeground_ = TakesForeground(mode);
    } catch (...) {
        LogLeftOut("capture failed:");
        capture = Capture::Ended(Capture::Status::ScreenUnreadable);
    }
    try {
        // An overlay asked for the caption over itself; the others ask once the editor that
        // will hold the capture exists, so the box stands where the editor opens.
        Finish(capture, request, !CaptureCommandOf(mode).picksOnFrozenDesktop);
    } catch (...) {
        // Whatever failed on the way out, the command is answered and the panel works again.
        LogLeftOut("delivery interrupted:");
        // Cleans up the way the end of Dispatch does, covering the answer, the editor, the panel
        // and the dispatch flag, so that later commands can run and deliver.
        Respond(request, DeliveryOutcome::Failed(texts::DeliveryInterrupted()));
        editor_.reset();
        if (panelWasVisible_)
            panel_.showAgain();
        dispatching_ = false;
    }
}

Capture CaptureSession::Take(CaptureMode mode, const CaptureRequest& request) {
    HidePanelForCapture();
    // A negative delay in the request means the delay from the settings; 0 or more overrides it.
    WaitCaptureDelay(request.delaySeconds >= 0 ? request.delaySeconds
                                               : settings_.DelayBeforeCapture);
    if (CaptureCommandOf(mode).picksOnFrozenDesktop)
        return RunOverlay(mode); // the caption was asked over the overlay
    std::optional<Capture> capture;
    // Only ActiveWindow tries the window first; when that gives no capture, and for every other
    // direct mode, the whole screen is taken.
    if (mode == CaptureMode::ActiveWindow)
        capture = CaptureActiveWindowImage(platform_, settings_);
    if (!capture)
        capture = CaptureFullScreenImage(platform_, settings_);
    return *capture;
}

bool CaptureSession::AdaptToDesktop(CaptureMode& mode, CaptureRequest& request) {
    // Window-picking modes need the platform to tell window geometry; without it, the user may
    // switch to a rectangle or cancel.
    const bool picksWindow = mode == CaptureMode::ActiveWindow ||
                             mode == CaptureMode::WindowObject || mode == CaptureMode::Scrolling;
    if (picksWindow && !platform_.windows->tellsGeometry()) {
        if (!prompts_.ask(nullptr, texts::WindowsUnknownQuestion())) {
            Respond(request, DeliveryOutcome::Cancelled());
            return false;
        }
        // The mode is changed through the reference, so both Run and the overlay see Rectangle.
        mode = CaptureMode::Rectangle;
        return true;
    }
    // Scrolling needs synthetic input; without it the user is warned and the request fails.
    if (mode == CaptureMode::Scrolling && !platform_.input) {
        prompts_.tell(Prompts::Kind::Warning, nullptr, texts::NoScrollInput());
        Respond(request, DeliveryOutcome::Failed(texts::NoScrollInput()));
        return false;
    }
    return true;
}

void CaptureSession::ShowBusyEditor() {
    // BusyRule is passed true for the editor, since editor_ was checked just before.
    if (!editor_ || BusyRule(true, busyMessageShown_) != BusyResponse::ShowEditorWithMessage)
        return;
    // Set while the message is open, so a command pressed from inside its loop finds it set and
    // does nothing, and messages do not pile up.
    busyMessageShown_ = true;
    editor_->showNormal();
    ForceForegroundWindow(platform_, editor_.get());
    prompts_.tell(Prompts::Kind::Information, editor_.get(), texts::BusyMessage());
    // Cleared once the message is answered, so the next busy command shows it again.
    busyMessageShown_ = false;
}

Capture CaptureSession::RunOverlay(CaptureMode mode) {
    // The window map comes from the live desktop, before the grab freezes it.
    CandidateMap candidates;
    // Only window and scrolling captures need the window map; rounded frame corners matter only to
    // the window capture.
    if (mode == CaptureMode::WindowObject || mode == CaptureMode::Scrolling)
        candidates.BuildCandidates(
            platform_.windows->snapshot(), platform_.desktop->virtualDesktop(),
            mode == CaptureMode::WindowObject && platform_.windows->framesHaveRoundedCorners());
    // The scrolling capture copies the live screen later; its frozen picture has no pointer.
    const QImage frozen =
        GrabDesktop(platform_, settings_.DisplayMouseCursor && mode != CaptureMode::Scrolling);
    // A failed grab ends the command before any overlay opens.
    if (frozen.isNull())
        return Capture::Ended(Capture::Status::ScreenUnreadable);
    OverlayHooks hooks;
    hooks.useCaption = settings_.UseCaption;
    // The caption box is asked for over the overlay, owned by the panel, and only when captions
    // are on.
    hooks.askCaption = [this](QWidget* overlay) { return AskCaptionText(false, false, overlay); };
    if (mode == CaptureMode::Freehand) {
        TCaptureFreeHand overlay(platform_, frozen, panel_.monitor(), OutsideFillColor(settings_),
                                 hooks);
        return overlay.Run();
    }
    // Pending mouse messages are flushed for the scrolling, window and rectangle overlays, but not
    // for freehand.
    FlushMouseMessages();
    if (mode == CaptureMode::Scrolling) {
        TCaptureHTML overlay(platform_, frozen, std::move(candidates), hooks);
        // Gets the same clock as the session's own pauses.
        overlay.setClock(settleClock_);
        return overlay.Run();
    }
    if (mode == CaptureMode::WindowObject) {
        TCaptureWindows overlay(platform_, frozen, std::move(candidates),
                                OutsideFillColor(settings_), hooks);
        return overlay.Run();
    }
    TRectangleCapture overlay(platform_, frozen, panel_.monitor(), hooks);
    return overlay.Run();
}

std::optional<QString> CaptureSession::AskCaptionText(bool ownTaskbarButton, bool force,
                                                      QWidget* overlay) {
    // Without force, a caption is asked for only when captions are on; StampCaption forces it.
    if (!settings_.UseCaption && !force)
        return std::nullopt;
    // With its own taskbar button the box is a window of its own; otherwise it belongs to the
    // panel.
    TMyMultilineInput box(ownTaskbarButton ? nullptr : panel_.dialogOwner());
    // With its own taskbar button, the box also becomes a top-level window.
    if (ownTaskbarButton)
        box.setWindowFlag(Qt::Window);
    SetClientSize(&box, kMultilineInputWidth, kMultilineInputHeight);
    CentreOnMonitor(&box, dialogMonitor());
    // The options dialog opens modally over the box, and its changes go straight into the
    // settings.
    QObject::connect(&box, &TMyMultilineInput::optionsRequested, &box, [this, &box] {
        TCommentSettings options(settings_, platform_.shell->computerName(),
                                 platform_.shell->userName(), true, &box);
        options.exec();
    });
    // A rejected box gives no caption, the same as captions being off.
    if (ExecModalDialog(box, overlay) != QDialog::Accepted)
        return std::nullopt;
    return box.text();
}

bool CaptureSession::StampCaption(QImage& picture) {
    // Forced, so the box is asked for even when captions are off in the settings.
    const std::optional<QString> caption = AskCaptionText(false, true);
    if (!caption)
        return false; // cancelled
    ApplyCaptionBand(picture, settings_, *caption, platform_.shell->computerName(),
                     platform_.shell->userName());
    return true;
}

bool CaptureSession::EdgeEffectsForEditor(QImage& picture, CaptureShapeState& shape) {
    TEdgeSettings dialog(settings_, programFolder_, true, editor_.get());
    CentreOnMonitor(&dialog, dialogMonitor());
    dialog.exec();
    // Without apply, nothing changes and false is returned; once applied, true is returned even
    // when the effects throw and are left out.
    if (!dialog.applyFlag())
        return false;
    try {
        // There are three cases: transparency with a drop shadow and no torn edge; a shaped
        // capture whose bounds match the picture; and anything else. The shadow's darkness is ten
        // times the setting held to 1..10, so a setting of 3 gives 30, 0 gives 10 and 15 gives
        // 100.
        if (picture.hasAlphaChannel() && settings_.UseDropShadow && !settings_.UseTornEdge) {
            // The shadow follows the picture's own transparency; a watermark goes on the colours.
            QImage shadowed =
                SoftShadow(picture.convertToFormat(QImage::Format_ARGB32), settings_.DropShadowBlur,
                           settings_.DropShadowSize, settings_.DropShadowSize,
                           10 * std::clamp(settings_.DropShadowDark, 1, 10));
            // The watermark takes the shape's current key colour.
            DrawWatermark(shadowed,
                          EdgeEffectOptionsOf(settings_, ColorToRgb(shape.CaptureKeyColor)));
            picture = shadowed;
        } else if (shape.HasCaptureRegion && picture.size() == shape.CaptureRegionBounds.size()) {
            // The effects follow the captured shape: outside it the key colour.
            QImage keyed(picture.size(), QImage::Format_RGB32);
            // The key colour is set before the effects, so they and the editor treat the same
            // colour as transparent.
            shape.CaptureKeyColor = TransparencyKeyColor;
            keyed.fill(ColorToQColor(TransparencyKeyColor));
            {
                QPainter p(&keyed);
                // The region is in screen coordinates; shifting it by the bounds' top-left corner
                // puts it at the picture's origin. For example, with bounds at (100, 50), a region
                // point at (120, 60) moves to (20, 10).
                p.setClipRegion(
                    shape.CaptureRegion.translated(-shape.CaptureRegionBounds.topLeft()));
                p.drawImage(0, 0, picture);
            }
            ApplyEdgeEffects(keyed, settings_, ColorToRgb(shape.CaptureKeyColor), true);
            picture = keyed;
        } else {
            shape.CaptureKeyColor = TransparencyKeyColor;
            ApplyEdgeEffects(picture, settings_, ColorToRgb(shape.CaptureKeyColor), true);
        }
    } catch (...) {
        LogLeftOut("edge effects left out:");
    }
    return true;
}

void CaptureSession::HidePanelForCapture() {
    // When the panel or another window of ours is up, it is hidden and the desktop gets 250 ms,
    // with messages pumped, to redraw without it; otherwise the wait is 150 ms.
    if (panel_.inSight() || QApplication::activeWindow()) {
        panel_.hideForCapture();
        pause_(50);
        PumpMessages(1);
        PumpMessages(5);
        pause_(200);
        PumpMessages(5);
    } else {
        PumpMessages(5);
        pause_(150);
        PumpMessages(5);
    }
    // Read after the panel is gone, so the window that is then in front is remembered, not the
    // panel.
    previousForeground_ = platform_.windows->foregroundWindow();
}

void CaptureSession::WaitCaptureDelay(double seconds) {
    const int whole = int(seconds);
    // A fractional delay such as 2.5 seconds is one 2500 ms wait with no tones; a whole number of
    // seconds follows DelaySchedule.
    if (seconds > 0 && seconds != whole) {
        pause_(int(seconds * 1000)); // fractional: plain wait
        return;
    }
    // The audio output is asked for only when tones would be played: finding it loads the
    // sound module.
    const bool tones = whole > 1 && settings_.AudioNotification && HasAudioOutput();
    // Tones come only for more than one whole second, with audio notification on and an output
    // found; a delay of 1 second waits silently.
    for (const DelayStep& step : DelaySchedule(whole, tones, tones)) {
        pause_(step.sleepMs);
        if (step.toneHz > 0)
            PlayTone(step.toneHz, step.toneMs);
    }
}

void CaptureSession::PlayCaptureSound() {
    if (settings_.AudioNotification)
        PlayClickSound();
}

void CaptureSession::TakeForeground() {
    // A tiny window of ours made active through the window manager, so that the dialogs of the
    // dispatch open in front of the program that had the focus.
    const QRect first = platform_.desktop->monitors().value(0);
    // Tool and stays-on-top keep the probe off the taskbar and above other windows.
    QWidget probe(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    // A 2×2 square in the bottom-right corner of the first monitor.
    probe.setGeometry(first.left() + first.width() - 2, first.top() + first.height() - 2, 2, 2);
    probe.show();
    ForceForegroundWindow(platform_, &probe);
    PumpMessages(2);
    // Hidden again once the activation has been pumped through.
    probe.hide();
}

void CaptureSession::Finish(const Capture& taken, CaptureRequest& request, bool askCaption) {
    if (taken.taken()) {
        // A copy, since the caption and the post-processing change it.
        Capture capture = taken;
        // The editor holds the capture, hidden, while it is delivered: it is shown for the editor
        // destination, after a failed delivery, and to a command pressed meanwhile.
        editor_ = NewEditor();
        // Here the box gets its own taskbar button, as no overlay is left to own it.
        if (askCaption && settings_.UseCaption)
            capture.caption = AskCaptionText(true, false);
        PostProcess(capture, settings_, *platform_.shell);
        editor_->LoadCapture(capture.picture,
                             GetOutputDPI(settings_, platform_.desktop->screenDpi()),
                             capture.notice, capture.shapeState());
        PlayCaptureSound();
        const int destination = request.destination.value_or(settings_.CaptureDestination);
        // The probe window is skipped when the picture goes to a file named in the request, when
        // the destination is 1, and when it is 2 with AutoSave on. Only modes that take the
        // foreground use it at all.
        if (takesForeground_ && request.outputFile.isEmpty() && destination != 1 &&
            !(destination == 2 && settings_.AutoSave))
            TakeForeground();
        Dispatch(capture, request);
        return;
    }
    // When nothing was captured, the panel comes back before the outcome is reported.
    if (panelWasVisible_)
        panel_.showAgain();
    if (taken.status == Capture::Status::Cancelled) {
        Respond(request, DeliveryOutcome::Cancelled());
    } else {
        // Nothing was captured though the user asked for it: say so, never pass it off as a
        // cancel. A command without a panel of its own reports it on its error output.
        const QString why =
            taken.status == Capture::Status::Refused ? taken.problem : texts::ScreenUnreadable();
        // A refusal carries its own reason; any other failure is reported as an unreadable screen.
        Respond(request, DeliveryOutcome::Failed(why));
        if (!headless_)
            prompts_.tell(Prompts::Kind::Critical, nullptr, why);
    }
    EndCommand();
}

void CaptureSession::ShowUndeliveredCapture(const QImage& picture, const QString& reason) {
    // Refused quietly while busy; the picture is not shown then.
    if (busy())
        return;
    BusyGuard guard(busy_);
    try {
        editor_ = NewEditor();
        editor_->LoadCapture(picture, GetOutputDPI(settings_, platform_.desktop->screenDpi()));
        // Returns only once the editor has closed.
        DeliverFailed(reason);
    } catch (...) {
        LogLeftOut("the undelivered capture could not be shown:");
    }
    // The editor is dropped once it has closed, or when showing it failed.
    editor_.reset();
}

void CaptureSession::DeliverFailed(const QString& error) {
    // A failed delivery must not lose the picture: say why, then open it in the editor, where
    // closing asks before the picture goes.
    editor_->ImageFrame()->UndeliveredCapture = true;
    // The message is owned by the editor, which is still hidden; the editor opens modally after
    // it.
    prompts_.tell(Prompts::Kind::Critical, editor_.get(), error);
    ShowEditorModal();
}

DeliveryOutcome CaptureSession::Deliver(const Capture& capture, CaptureRequest& request) {
    // The delivery takes the finished capture itself; the hidden editor is there for the editor
    // destination, a failed delivery and a command pressed meanwhile.
    const QImage& picture = capture.picture;
    const int dpi = GetOutputDPI(settings_, platform_.desktop->screenDpi());
    // An output file in the request bypasses the destination plan, and the picture is saved
    // directly with the JPEG quality setting.
    if (!request.outputFile.isEmpty())
        return SavePictureFile(picture, request.outputFile, dpi, settings_.AutoJPEGQuality);
    const int destination = request.destination.value_or(settings_.CaptureDestination);
    const DispatchPlan plan = PlanDispatch(destination, settings_.AutoOutputFolder);
    // A plan that switched to the editor is remembered on the panel only when the destination came
    // from the settings, not from the request.
    if (plan.switchedToEditor && !request.destination)
        panel_.setDestination(0);
    if (plan.action == DispatchAction::ShowEditor) {
        Respond(request, DeliveryOutcome::Done()); // the caller does not wait for the editor
        // The delivery counts as done once the editor closes.
        ShowEditorModal();
        return DeliveryOutcome::Done();
    }
    const DeliveryResult delivered = DeliverPicture(
        plan.action, picture, dpi, {panel_.dialogOwner(), true, dialogMonitor(), &prompts_},
        settings_, *platform_.shell);
    // Only an automatic save can open the output folder; Dispatch reads this to decide whether to
    // bring back the previous window.
    if (plan.action == DispatchAction::AutoSave) {
        outputFolderOpened_ = delivered.folderOpened;
        panel_.saveSettings(); // the serial number moved on
    }
    return delivered.outcome;
}

void CaptureSession::Dispatch(const Capture& capture, CaptureRequest& request) {
    // Reset each time, so a folder opened by an earlier dispatch cannot stop the restore.
    outputFolderOpened_ = false;
    // A nested Dispatch, reached while an earlier one waits in a dialog or in the editor, skips
    // delivery and only runs the cleanup below.
    if (!dispatching_) {
        dispatching_ = true;
        // This value stands when Deliver throws, so the picture then opens as a failed delivery.
        DeliveryOutcome outcome = DeliveryOutcome::Failed(texts::DeliveryInterrupted());
        // A capture that ended early is delivered as far as it goes; the user hears why first.
        if (!capture.problem.isEmpty() && !request.respond && !headless_)
            prompts_.tell(Prompts::Kind::Warning, nullptr, capture.problem);
        try {
            outcome = Deliver(capture, request);
        } catch (...) {
            // The picture is still in the editor: it opens there like any failed delivery.
            LogLeftOut("delivery failed:");
        }
        // A capture that ended early but was delivered reports Incomplete, with its problem,
        // instead of done.
        if (!outcome.failed() && !capture.problem.isEmpty())
            outcome = DeliveryOutcome::Incomplete(capture.problem);
        Respond(request, outcome);
        if (outcome.failed())
            DeliverFailed(outcome.error);
        dispatching_ = false;
    }
    // Answers Done only if nothing has answered yet, as in the nested case.
    Respond(request, DeliveryOutcome::Done());
    editor_.reset();
    if (panelWasVisible_)
        panel_.showAgain();
    // When the delivery opened the output folder, the previous window is not brought back.
    if (!outputFolderOpened_)
        RestorePreviousForeground();
    EndCommand();
}

void CaptureSession::RestorePreviousForeground() {
    const QWidget* panel = panel_.dialogOwner();
    // There is nothing to restore when no window was recorded or when it was the panel itself.
    if (previousForeground_ == platform::kNoWindow ||
        (panel && previousForeground_ == platform::WindowId(panel->winId())))
        return;
    // Activated only when the window still exists.
    if (platform_.windows->info(previousForeground_))
        platform_.windows->activate(previousForeground_);
}

// =================================================================== files

void CaptureSession::OpenFileByDialog() {
    if (busy())
        return;
    BusyGuard guard(busy_); // before the file dialog: no capture may start meanwhile
    try {
        editor_ = NewEditor();
        // The editor is shown only when a file was chosen and loaded.
        if (editor_->ImageFrame()->BntOpenClick())
            ShowEditorModal();
    } catch (...) {
        LogLeftOut("opening a file failed:");
    }
    editor_.reset();
    if (panelWasVisible_)
        panel_.showAgain();
    EndCommand();
}

bool CaptureSession::OpenFileInEditor(const QString& path, const QByteArray& data,
                                      const LoadedAnswer& answer) {
    if (busy())
        return false;
    BusyGuard guard(busy_);
    const bool loaded = ShowFileInEditor(path, data, answer);
    EndCommand();
    return loaded;
}

bool CaptureSession::ShowFileInEditor(const QString& path, const QByteArray& data,
                                      const LoadedAnswer& answer) {
    bool loaded = false;
    try {
        editor_ = NewEditor();
        loaded = editor_->ImageFrame()->LoadImageFile(path, data);
        // The caller learns whether the file loaded before the editor opens, not when it closes.
        if (answer)
            answer(loaded);
        if (loaded)
            ShowEditorModal();
    } catch (...) {
        LogLeftOut("opening a file failed:");
    }
    editor_.reset();
    return loaded;
}

// =================================================================== the viewer

bool CaptureSession::ShowInViewer(const QString& path, const QByteArray& data, qint64 keptSize,
                                  const QDateTime& keptTime, const LoadedAnswer& answer) {
    TFullScreenPreview viewer(settings_, panel_.monitor());
    viewer.openSettings = [this](QWidget* over) { panel_.openSettings(over); };
    // Data handed over with the picture brings its size and time; a plain path passes 0 and a null
    // time.
    const bool kept = !data.isEmpty();
    // Always gives false, so the caller sees the picture as not shown.
    auto unrecognised = [this] {
        // A command without a panel of its own says it on its error output, at once: a message
        // would keep it (and the single-instance lock it holds) until someone answers.
        if (headless_)
            return false;
        panel_.bringForward();
        prompts_.tell(Prompts::Kind::Information, nullptr, texts::UnrecognisedDroppedFormat());
        return false;
    };
    // A large JPEG's reduced decode runs while the window comes up; a file found to be no
    // picture only then closes the window again.
    const bool begun =
        viewer.BeginLoad(path, data, kept ? keptSize : 0, kept ? keptTime : QDateTime());
    // Answered as soon as loading begins, before the window shows.
    if (answer)
        answer(begun);
    if (!begun)
        return unrecognised();
    viewer.BestFit();
    viewer.show();
    viewer.raise();
    viewer.activateWindow();
    viewer.exec();
    // A load that failed during the modal run is reported like a picture that was never
    // recognised.
    return viewer.LoadFailed() ? unrecognised() : true;
}

bool CaptureSession::ViewFile(const QString& path, const LoadedAnswer& answer) {
    if (busy())
        return false;
    BusyGuard guard(busy_);
    bool shown = false;
    try {
        shown = ShowInViewer(path, {}, 0, {}, answer);
    } catch (...) {
        LogLeftOut("the viewer failed:");
    }
    EndCommand();
    return shown;
}

void CaptureSession::OpenDropped(const DroppedPicture& dropped) {
    if (busy())
        return;
    BusyGuard guard(busy_);
    // Kept in a local, so panelWasVisible_ stays as the last capture set it.
    const bool panelWasVisible = panel_.inSight();
    if (panelWasVisible)
        panel_.hideForCapture();
    // Gives the panel 100 ms to go before the picture opens.
    pause_(100);
    try {
        // A path that is no file, with no data, is dropped without a message.
        if (QFileInfo(dropped.path).isFile() || !dropped.data.isEmpty()) {
            if (settings_.DropToFullScreenViewer) {
                ShowInViewer(dropped.path, dropped.data, dropped.size, dropped.time);
            } else if (!ShowFileInEditor(dropped.path, dropped.data)) {
                panel_.bringForward();
                prompts_.tell(Prompts::Kind::Information, nullptr, texts::UnrecognisedFormat());
            }
        }
    } catch (...) {
        LogLeftOut("opening a dropped file failed:");
    }
    if (panelWasVisible)
        panel_.showAgain();
    EndCommand();
}

// =================================================================== screen tools

bool CaptureSession::RunScreenTool(const platform::InstanceChannel::Responder& respond,
                                   const std::function<void(const QImage& frozen)>& tool) {
    if (busy()) {
        // Another instance gets exit code 2 with the busy text.
        if (respond)
            respond({2, texts::BusyMessage()});
        else
            ShowBusyEditor(); // the magnifier's or the picker's hotkey, as a capture's
        return false;
    }
    bool ran = false;
    {
        // The guard's scope ends before the foreground is restored and EndCommand runs, so the
        // program is no longer busy at that point.
        BusyGuard guard(busy_);
        panelWasVisible_ = panel_.inSight();
        try {
            HidePanelForCapture();
            // Frozen without the pointer.
            const QImage frozen = GrabDesktop(platform_, false);
            if (frozen.isNull()) {
                // An unreadable screen is answered with code 2, or shown to the user unless
                // headless, and the tool does not run.
                if (respond)
                    respond({2, texts::ScreenUnreadable()});
                else if (!headless_)
                    prompts_.tell(Prompts::Kind::Critical, nullptr, texts::ScreenUnreadable());
            } else {
                FlushMouseMessages();
                tool(frozen);
                ran = true;
            }
        } catch (...) {
            LogLeftOut("screen tool failed:");
        }
        if (panelWasVisible_)
            panel_.showAgain();
    }
    // Runs whether or not the tool ran.
    RestorePreviousForeground();
    EndCommand();
    return ran;
}

void CaptureSession::Magnifier(platform::InstanceChannel::Responder respond) {
    const bool ran = RunScreenTool(respond, [this](const QImage& frozen) {
        const MagnifierOptions options{settings_.MagnifierSize, settings_.MagnifierShape,
                                       settings_.MagnifierRatio, settings_.SmoothMagnifier};
        // The lens follows the pointer smoothly while the enlargement is made on its own
        // thread.
        RaiseThreadPriority();
        TScreenMagnifier magnifier(platform_, frozen, options);
        magnifier.Run();
        RestoreThreadPriority();
    });
    // Runs whether or not the tool ran.
    LoadCustomCursors();
    // Code 0 is sent only when the tool ran; a busy program or an unreadable screen was already
    // answered with 2.
    if (ran && respond)
        respond({0, QString()});
}

void CaptureSession::PickColour(bool showResult, platform::InstanceChannel::Responder respond) {
    std::optional<QRgb> picked;
    const bool ran = RunScreenTool(respond, [&](const QImage& frozen) {
        TColorPicker picker(platform_, frozen, panel_.monitor(), showResult,
                            [this] { PlayCaptureSound(); });
        picked = picker.Run();
    });
    // Without a responder, or when RunScreenTool already answered, nothing more is sent.
    if (!ran || !respond)
        return;
    // Code 0 with the colour line when a colour was picked, and 1 with "cancelled" otherwise.
    if (picked)
        respond({0, PickedColourLine(*picked)});
    else
        respond({1, QStringLiteral("cancelled")});
}

std::optional<QRgb> CaptureSession::PickScreenColour() {
    // Grabs without hiding the panel, taking the busy guard or drawing the pointer; an unreadable
    // screen gives no colour.
    const QImage frozen = GrabDesktop(platform_, false);
    if (frozen.isNull())
        return std::nullopt;
    TColorPicker picker(platform_, frozen, panel_.monitor(), false);
    return picker.Run();
}

} // namespace kvc
