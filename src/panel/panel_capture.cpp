// The capture panel's pipeline: from a capture command to the picture delivered.
#include "main_panel.h"

#include "effects/caption.h"
#include "effects/edge_effects.h"
#include "effects/forms/comment_settings.h"
#include "effects/forms/edge_settings.h"
#include "panel_rules.h"
#include "sound.h"

#include "base/system_helpers.h"
#include "base/texts.h"
#include "base/ui_helpers.h"
#include "capture/freehand_capture.h"
#include "capture/rectangle_capture.h"
#include "capture/scrolling_capture.h"
#include "capture/window_capture.h"
#include "editor/editor_layout.h"
#include "effects/forms/multiline_input.h"

#include "editor/main_win.h"
#include "output/dispatch.h"
#include <QPushButton>

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QThread>

namespace kvc {
namespace {

// Answers the command that asked for the capture, once; later calls do nothing.
void Respond(CaptureRequest& request, const DeliveryOutcome& outcome) {
    if (request.respond) {
        auto respond = std::move(request.respond);
        request.respond = nullptr;
        const QString message = outcome.result == DeliveryOutcome::Result::Cancelled
                                    ? QStringLiteral("cancelled")
                                    : outcome.error;
        respond({outcome.exitCode(), message});
    }
}

} // namespace

QRect TMainPanel::PanelMonitor() const {
    const QPoint c = geometry().center();
    return MonitorRectAt(platform_.desktop->monitors(), c.x(), c.y());
}

EditorContext& TMainPanel::editorContext() {
    if (!editorContext_) {
        editorContext_ = std::make_unique<EditorContext>(EditorContext{
            settings_, platform_, PanelMonitor(), [this] { shape_.HasCaptureRegion = false; },
            &shape_, [this] { OpenSettings(false); }});
        editorContext_->folders = folders_;
        editorContext_->stampCaption = [this](QImage& picture) { return StampCaption(picture); };
        editorContext_->edgeEffects = [this](QImage& picture) {
            return EdgeEffectsForEditor(picture);
        };
        editorContext_->pickScreenColour = [this] { return PickScreenColour(); };
        editorContext_->openHelp = [this] { MenuHelpClick(); };
        editorContext_->openAbout = [this] { AboutMenuClick(); };
    }
    editorContext_->panelMonitor = PanelMonitor();
    return *editorContext_;
}

std::unique_ptr<TMainWin> TMainPanel::NewEditor() {
    return std::make_unique<TMainWin>(editorContext());
}

void TMainPanel::RunCapture(CaptureMode mode, bool fromTray, CaptureRequest request) {
    if (Busy) {
        if (!request.respond)
            ShowBusyEditor();
        Respond(request, DeliveryOutcome::Failed(texts::BusyMessage()));
        return;
    }
    if (StartUpTimer.isActive())
        StartUpTimerTimer(); // finish a silent start first: the panel stays hidden afterwards
    if (fromTray)
        LetMenuVanish();
    if (!AdaptToDesktop(mode, request))
        return;
    Busy = true;
    PanelWasVisible = isVisible();
    shape_.HasCaptureRegion = false;
    try {
        HidePanelForCapture();
        WaitCaptureDelay(request.delaySeconds >= 0 ? request.delaySeconds
                                                   : settings_.DelayBeforeCapture);
        std::optional<QImage> shot;
        bool postProcessed = false;
        shotStatus_ = ShotStatus::Taken;
        captureNotice_.clear();
        captureProblem_.clear();
        if (mode == CaptureMode::Rectangle || mode == CaptureMode::WindowObject ||
            mode == CaptureMode::Freehand || mode == CaptureMode::Scrolling) {
            shot = RunOverlay(mode);
            postProcessed = true; // the overlay ran the caption and effects itself
        } else if (mode == CaptureMode::ActiveWindow) {
            shot = CaptureActiveWindowImage(platform_, settings_, shape_);
        }
        if (!shot && !postProcessed)
            shot = CaptureFullScreenImage(platform_, settings_, shape_);
        if (shot && shot->isNull())
            shot.reset();
        if (!shot && shotStatus_ == ShotStatus::Taken)
            shotStatus_ = ShotStatus::ScreenUnreadable;
        if (shot) {
            CaptureEditor = NewEditor();
            if (!postProcessed) {
                if (settings_.UseCaption)
                    AskCaptionText(true, false);
                postProcessing_.applyEffects(*shot, false);
                postProcessing_.applyCaption(*shot, false);
            }
            CaptureEditor->LoadCapture(
                *shot, GetOutputDPI(settings_, platform_.desktop->screenDpi()), captureNotice_);
            PlayCaptureSound();
        }
        ForegroundTakeover = TakesForeground(mode);
    } catch (...) {
        CaptureEditor.reset();
    }
    try {
        FinishCapture(request);
    } catch (...) {
        // Whatever failed on the way out, the command is answered and the panel works again.
        Respond(request, DeliveryOutcome::Failed(texts::DeliveryInterrupted()));
        CaptureEditor.reset();
        if (PanelWasVisible)
            ShowPanel();
        dispatching_ = false;
        Busy = false;
    }
}

bool TMainPanel::AdaptToDesktop(CaptureMode& mode, CaptureRequest& request) {
    const bool picksWindow = mode == CaptureMode::ActiveWindow ||
                             mode == CaptureMode::WindowObject || mode == CaptureMode::Scrolling;
    if (picksWindow && !platform_.windows->tellsGeometry()) {
        if (QMessageBox::question(nullptr, texts::ProgramTitle(),
                                  texts::WindowsUnknownQuestion()) != QMessageBox::Yes) {
            Respond(request, DeliveryOutcome::Cancelled());
            return false;
        }
        mode = CaptureMode::Rectangle;
        return true;
    }
    if (mode == CaptureMode::Scrolling && !platform_.input) {
        QMessageBox::warning(nullptr, texts::ProgramTitle(), texts::NoScrollInput());
        Respond(request, DeliveryOutcome::Failed(texts::NoScrollInput()));
        return false;
    }
    return true;
}

void TMainPanel::ShowBusyEditor() {
    if (!CaptureEditor || BusyRule(true, BusyMessageShown) != BusyResponse::ShowEditorWithMessage)
        return;
    BusyMessageShown = true;
    CaptureEditor->showNormal();
    ForceForegroundWindow(platform_, CaptureEditor.get());
    QMessageBox::information(CaptureEditor.get(), texts::ProgramTitle(), texts::BusyMessage());
    BusyMessageShown = false;
}

std::optional<QImage> TMainPanel::AdoptShape(const std::optional<ShapedCapture>& capture) {
    if (!capture)
        return std::nullopt;
    shape_.CaptureRegion = capture->region;
    shape_.HasCaptureRegion = true;
    shape_.CaptureRegionBounds = QRect(QPoint(0, 0), capture->picture.size());
    return capture->picture;
}

std::optional<QImage> TMainPanel::Overlaid(std::optional<QImage> result) {
    if (!result)
        shotStatus_ = ShotStatus::Cancelled; // the user left the overlay without a capture
    return result;
}

std::optional<QImage> TMainPanel::RunOverlay(CaptureMode mode) {
    // The window map comes from the live desktop, before the grab freezes it.
    CandidateMap candidates;
    if (mode == CaptureMode::WindowObject || mode == CaptureMode::Scrolling)
        candidates.BuildCandidates(
            platform_.windows->snapshot(), platform_.desktop->virtualDesktop(),
            mode == CaptureMode::WindowObject && platform_.windows->framesHaveRoundedCorners());
    // The scrolling capture copies the live screen later; its frozen picture has no pointer.
    const QImage frozen =
        GrabDesktop(platform_, settings_.DisplayMouseCursor && mode != CaptureMode::Scrolling);
    if (frozen.isNull()) {
        shotStatus_ = ShotStatus::ScreenUnreadable;
        return std::nullopt;
    }
    OverlayHooks hooks;
    hooks.useCaption = settings_.UseCaption;
    hooks.askCaptionText = [this](QWidget* overlay) { AskCaptionText(false, false, overlay); };
    hooks.postProcessing = &postProcessing_;
    if (mode == CaptureMode::Freehand) {
        // A freehand capture never gets a torn edge; shadow and watermark apply as set.
        hooks.tornEdge = false;
        TCaptureFreeHand overlay(platform_, frozen, PanelMonitor(), OutsideFillColor(settings_),
                                 hooks);
        return Overlaid(AdoptShape(overlay.Run()));
    }
    FlushMouseMessages();
    if (mode == CaptureMode::Scrolling) {
        TCaptureHTML overlay(platform_, frozen, std::move(candidates), hooks);
        std::optional<TCaptureHTML::Result> result = overlay.Run();
        if (result && result->capped)
            captureNotice_ = texts::ScrollCaptureCapped();
        if (result && result->problem != ScrollProblem::None)
            captureNotice_ = captureProblem_ = ScrollProblemText(result->problem);
        if (result && result->picture.isNull()) {
            shotStatus_ = ShotStatus::Refused; // nothing scrolled: no picture, and the reason
            return std::nullopt;
        }
        return Overlaid(result ? std::optional<QImage>(result->picture) : std::nullopt);
    }
    if (mode == CaptureMode::WindowObject) {
        TCaptureWindows overlay(platform_, frozen, std::move(candidates),
                                OutsideFillColor(settings_), hooks);
        return Overlaid(AdoptShape(overlay.Run()));
    }
    TRectangleCapture overlay(platform_, frozen, PanelMonitor(), hooks);
    return Overlaid(overlay.Run());
}

void TMainPanel::AskCaptionText(bool ownTaskbarButton, bool force, QWidget* overlay) {
    shape_.CaptionText.clear();
    if (!settings_.UseCaption && !force)
        return;
    // With its own taskbar button the box is a window of its own; otherwise it belongs to the
    // panel.
    TMyMultilineInput box(ownTaskbarButton ? nullptr : this);
    if (ownTaskbarButton)
        box.setWindowFlag(Qt::Window);
    SetClientSize(&box, kMultilineInputWidth, kMultilineInputHeight);
    CentreLikeTheDialogs(box);
    connect(&box, &TMyMultilineInput::optionsRequested, &box, [this, &box] {
        TCommentSettings options(settings_, platform_.shell->computerName(),
                                 platform_.shell->userName(), true, &box);
        options.exec();
    });
    if (ExecModalDialog(box, overlay) != QDialog::Accepted)
        return;
    shape_.CaptionText = box.text();
    if (shape_.CaptionText.isEmpty())
        shape_.CaptionText = QStringLiteral("~");
}

bool TMainPanel::StampCaption(QImage& picture) {
    AskCaptionText(false, true);
    if (shape_.CaptionText.isEmpty())
        return false; // cancelled
    postProcessing_.applyCaption(picture, true);
    return true;
}

void TMainPanel::EffectsMenuClick() {
    RunPanelDialog([this](QWidget* owner) {
        TEdgeSettings dialog(settings_, options_.programFolder, false, owner);
        CentreLikeTheDialogs(dialog);
        ExecModalDialog(dialog);
    });
}

bool TMainPanel::EdgeEffectsForEditor(QImage& picture) {
    TEdgeSettings dialog(settings_, options_.programFolder, true, TMainWin::Current());
    CentreLikeTheDialogs(dialog);
    dialog.exec();
    if (!dialog.applyFlag())
        return false;
    try {
        if (picture.hasAlphaChannel() && settings_.UseDropShadow && !settings_.UseTornEdge) {
            // The shadow follows the picture's own transparency; a watermark goes on the colours.
            QImage shadowed =
                SoftShadow(picture.convertToFormat(QImage::Format_ARGB32), settings_.DropShadowBlur,
                           settings_.DropShadowSize, settings_.DropShadowSize,
                           10 * std::clamp(settings_.DropShadowDark, 1, 10));
            DrawWatermark(shadowed,
                          EdgeEffectOptionsOf(settings_, ColorToRgb(shape_.CaptureKeyColor)));
            picture = shadowed;
        } else if (shape_.HasCaptureRegion && picture.size() == shape_.CaptureRegionBounds.size()) {
            // The effects follow the captured shape: outside it the key colour.
            QImage keyed(picture.size(), QImage::Format_RGB32);
            keyed.fill(ColorToQColor(TransparencyKeyColor));
            shape_.CaptureKeyColor = RgbToColor(keyed.pixel(0, 0));
            {
                QPainter p(&keyed);
                p.setClipRegion(
                    shape_.CaptureRegion.translated(-shape_.CaptureRegionBounds.topLeft()));
                p.drawImage(0, 0, picture);
            }
            postProcessing_.applyEffects(keyed, true);
            picture = keyed;
        } else {
            shape_.CaptureKeyColor = TransparencyKeyColor;
            postProcessing_.applyEffects(picture, true);
        }
    } catch (...) {
    }
    return true;
}

void TMainPanel::CaptionMenuClick() {
    RunPanelDialog([this](QWidget* owner) {
        TCommentSettings dialog(settings_, platform_.shell->computerName(),
                                platform_.shell->userName(), false, owner);
        CentreLikeTheDialogs(dialog);
        ExecModalDialog(dialog);
    });
}

void TMainPanel::HidePanelForCapture() {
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
    if (seconds > 0 && seconds != whole) {
        QThread::msleep(static_cast<unsigned long>(seconds * 1000)); // fractional: plain wait
        return;
    }
    // The audio output is asked for only when tones would be played: finding it loads the
    // sound module.
    const bool tones = whole > 1 && settings_.AudioNotification && HasAudioOutput();
    for (const DelayStep& step : DelaySchedule(whole, tones, tones)) {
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
    probe.setGeometry(first.left() + first.width() - 2, first.top() + first.height() - 2, 2, 2);
    probe.show();
    ForceForegroundWindow(platform_, &probe);
    PumpMessages(2);
    probe.hide();
}

void TMainPanel::FinishCapture(CaptureRequest& request) {
    if (CaptureEditor) {
        const int destination = request.destination.value_or(settings_.CaptureDestination);
        if (ForegroundTakeover && request.outputFile.isEmpty() && destination != 1 &&
            !(destination == 2 && settings_.AutoSave))
            TakeForeground();
        EditorTimerTimer(request);
        return;
    }
    if (PanelWasVisible)
        ShowPanel();
    if (shotStatus_ == ShotStatus::Cancelled) {
        Respond(request, DeliveryOutcome::Cancelled());
    } else {
        // Nothing was captured though the user asked for it: say so, never pass it off as a
        // cancel. A command without a panel of its own reports it on its error output.
        const QString why =
            shotStatus_ == ShotStatus::Refused ? captureProblem_ : texts::ScreenUnreadable();
        Respond(request, DeliveryOutcome::Failed(why));
        if (!options_.headless)
            QMessageBox::critical(nullptr, texts::ProgramTitle(), why);
    }
    Busy = false;
    ScheduleMemoryTrim();
}

void TMainPanel::ShowUndeliveredCapture(const QImage& picture, const QString& reason) {
    if (Busy)
        return;
    Busy = true;
    try {
        CaptureEditor = NewEditor();
        CaptureEditor->LoadCapture(picture,
                                   GetOutputDPI(settings_, platform_.desktop->screenDpi()));
        DeliverFailed(reason);
    } catch (...) {
    }
    CaptureEditor.reset();
    Busy = false;
}

void TMainPanel::DeliverFailed(const QString& error) {
    // A failed delivery must not lose the picture: say why, then open it in the editor, where
    // closing asks before the picture goes.
    CaptureEditor->ImageFrame()->UndeliveredCapture = true;
    QMessageBox::critical(CaptureEditor.get(), texts::ProgramTitle(), error);
    ShowEditorModal();
}

DeliveryOutcome TMainPanel::Deliver(CaptureRequest& request) {
    // The hidden editor holds the finished capture; the delivery itself needs no editor.
    const TImageView& held = *CaptureEditor->ImageFrame()->ImageEn();
    const QImage picture = held.image();
    const int dpi = held.dpi();
    if (!request.outputFile.isEmpty())
        return SavePictureFile(picture, request.outputFile, dpi, settings_.AutoJPEGQuality);
    const int destination = request.destination.value_or(settings_.CaptureDestination);
    const DispatchPlan plan = PlanDispatch(destination, settings_.AutoOutputFolder);
    if (plan.switchedToEditor && !request.destination)
        SetDestination(0);
    if (plan.action == DispatchAction::ShowEditor) {
        Respond(request, DeliveryOutcome::Done()); // the caller does not wait for the editor
        ShowEditorModal();
        return DeliveryOutcome::Done();
    }
    const DeliveryResult delivered = DeliverPicture(
        plan.action, picture, dpi, {this, true, &platform_, PanelMonitor()}, settings_);
    if (plan.action == DispatchAction::AutoSave) {
        OutputFolderOpened = delivered.folderOpened;
        if (Initialized)
            SaveSettings(); // the serial number moved on
    }
    return delivered.outcome;
}

void TMainPanel::EditorTimerTimer(CaptureRequest& request) {
    if (!CaptureEditor)
        return;
    OutputFolderOpened = false;
    if (!dispatching_) {
        dispatching_ = true;
        DeliveryOutcome outcome = DeliveryOutcome::Failed(texts::DeliveryInterrupted());
        // A capture that ended early is delivered as far as it goes; the user hears why first.
        if (!captureProblem_.isEmpty() && !request.respond && !options_.headless)
            QMessageBox::warning(nullptr, texts::ProgramTitle(), captureProblem_);
        try {
            outcome = Deliver(request);
        } catch (...) {
            // The picture is still in the editor: it opens there like any failed delivery.
        }
        if (!outcome.failed() && !captureProblem_.isEmpty())
            outcome = DeliveryOutcome::Incomplete(captureProblem_);
        Respond(request, outcome);
        if (outcome.failed())
            DeliverFailed(outcome.error);
        dispatching_ = false;
    }
    Respond(request, DeliveryOutcome::Done());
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
    if (PreviousForeground == platform::kNoWindow ||
        PreviousForeground == platform::WindowId(winId()))
        return;
    if (platform_.windows->info(PreviousForeground))
        platform_.windows->activate(PreviousForeground);
}

} // namespace kvc
