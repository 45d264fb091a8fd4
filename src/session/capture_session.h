#pragma once
// A capture from the command to the delivered picture, apart from any window: the busy state,
// the desktop's limits, hiding the panel and the delay, the grab or the overlay, the one pass
// of post-processing, the delivery and its answer to the command that asked. The panel, its
// tray, the hotkeys and the command line of a later start all run captures through one
// session. It also opens the editor (for a capture, a file, an undelivered picture) and runs the
// screen tools over the frozen desktop, which hide and grab the same way.

#include "base/prompts.h"
#include "busy.h"
#include "dropped_picture.h"
#include "panel_side.h"

#include "base/capture_shape.h"
#include "base/settings/program_settings.h"
#include "base/settings/settings_store.h"
#include "capture/capture.h"
#include "capture/capture_pipeline.h"
#include "capture/scroll_target.h"
#include "editor/main_win.h"
#include "platform/platform.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kvc {

struct DeliveryOutcome;
class TMainWin;

// A capture asked for from outside the panel (the command line of a later start).
struct CaptureRequest {
    std::optional<int> destination; // 0 editor .. 4 printer; none: the setting
    QString outputFile;             // write here instead of dispatching
    double delaySeconds = -1;
    std::function<void(const platform::InstanceReply&)> respond;
};

class CaptureSession : public EditorServices {
public:
    // `settings` and `folders` are the run's, owned by the caller; `headless`: a one-command
    // process, which reports on its error output instead of in message boxes where it can.
    CaptureSession(platform::Platform& platform, TProgramSettings& settings,
                   const SettingsFolders& folders, QString programFolder, bool headless,
                   PanelSide& panel, Prompts& prompts);
    ~CaptureSession() override;

    BusyState& busyState() { return busy_; }
    const TProgramSettings& settings() const { return settings_; }
    bool busy() const { return busy_.busy(); }
    // The editor open for a capture or a file, if any.
    TMainWin* editor() const { return editor_.get(); }
    // Where the program's dialogs open: on the editor's monitor while there is an editor, else
    // on the panel's.
    QRect dialogMonitor() const;

    // The time the session waits by (around hiding the panel, the capture delay, the scrolling
    // capture's settling): the real one in the program; tests give a clock of their own.
    void setClock(SettleClock clock);

    // ---- captures
    void Run(CaptureMode mode, CaptureRequest request = {});
    // Says what this desktop cannot capture before anything happens: a window capture where
    // no window geometry is known turns into a rectangle capture if the user wants it. False
    // when the capture does not take place (the request answered).
    bool AdaptToDesktop(CaptureMode& mode, CaptureRequest& request);
    // A picture captured but not delivered (its file could not be written): the reason is
    // shown and the picture opens in an editor, modally, as after any failed delivery.
    void ShowUndeliveredCapture(const QImage& picture, const QString& reason);
    // A command pressed while the editor holds a capture: the editor comes to the front with
    // the busy message (once; a second press while it is open does nothing).
    void ShowBusyEditor();

    // ---- the caption and the edge effects, for captures and for the editor
    // The caption box, when captions are on or `force` is set: the text confirmed (perhaps
    // empty), none when cancelled. `overlay`: the capture overlay it is asked over, if any.
    std::optional<QString> AskCaptionText(bool ownTaskbarButton, bool force,
                                          QWidget* overlay = nullptr);

    // ---- what the session offers the editors it opens
    bool offers(Service) const override { return true; }
    // Asks for a caption and stamps it on the picture; false when the user cancelled.
    bool StampCaption(QImage& picture) override;
    // The editor's edge command: the settings in editor mode, then the effects on `picture`,
    // following `shape`. False when nothing is to be applied.
    bool EdgeEffectsForEditor(QImage& picture, CaptureShapeState& shape) override;
    void OpenSettings() override { panel_.openSettings(); }
    void OpenHelp() override { panel_.openHelp(); }
    void OpenAbout() override { panel_.openAbout(); }

    // ---- the editor for files
    // Told whether a file was read as a picture, as soon as that is known and before its window
    // waits for the user.
    using LoadedAnswer = std::function<void(bool loaded)>;
    // Opens a picture file in an editor shown modally. False when it cannot be read.
    bool OpenFileInEditor(const QString& path, const QByteArray& data = QByteArray(),
                          const LoadedAnswer& loaded = nullptr);
    // Loads a file into an editor shown modally, within a command that already holds the busy
    // state; false when it cannot be read.
    bool ShowFileInEditor(const QString& path, const QByteArray& data = QByteArray(),
                          const LoadedAnswer& loaded = nullptr);
    // Asks for a file and opens it in an editor.
    void OpenFileByDialog();
    // A new editor, not shown, with the program's services.
    std::unique_ptr<TMainWin> NewEditor();
    // Closes the open editor (the program is ending).
    void CloseEditor();

    // ---- the full-screen viewer
    // Shows a picture file in the viewer, within a command that already holds the busy state;
    // `data`, `keptSize` and `keptTime`: the bytes of a file that may be gone by now (a
    // browser's download), with its size and time. False when it is no picture (the user is
    // told, unless the command has no panel: it reports on its error output).
    bool ShowInViewer(const QString& path, const QByteArray& data = QByteArray(),
                      qint64 keptSize = 0, const QDateTime& keptTime = QDateTime(),
                      const LoadedAnswer& loaded = nullptr);
    // The viewer for a named file, as a command of its own.
    bool ViewFile(const QString& path, const LoadedAnswer& loaded = nullptr);
    // A file dropped on the panel opens in the viewer or the editor, as the settings say; the
    // panel steps out of the way meanwhile. A file that is no picture is said in a message.
    void OpenDropped(const DroppedPicture& dropped);

    // ---- screen tools over the frozen desktop. `respond` answers a command that asked.
    void Magnifier(platform::InstanceChannel::Responder respond = nullptr);
    // `showResult` opens the result dialog after the pick; without it the colour only goes to
    // `respond` (the command line prints it).
    void PickColour(bool showResult = true, platform::InstanceChannel::Responder respond = nullptr);
    // The picker in pick-only mode, for the canvas dialog; no value when nothing was picked.
    std::optional<QRgb> PickScreenColour() override;

private:
    // What became of a capture once it is taken.
    Capture Take(CaptureMode mode, const CaptureRequest& request);
    Capture RunOverlay(CaptureMode mode);
    void HidePanelForCapture();
    void WaitCaptureDelay(double seconds);
    void PlayCaptureSound();
    // `askCaption`: the caption is still to be asked (a capture without an overlay).
    void Finish(const Capture& capture, CaptureRequest& request, bool askCaption);
    void Dispatch(const Capture& capture, CaptureRequest& request);
    DeliveryOutcome Deliver(const Capture& capture, CaptureRequest& request);
    void DeliverFailed(const QString& error);
    void ShowEditorModal();
    void TakeForeground();
    void RestorePreviousForeground();
    void EndCommand();
    // The frame of a screen tool: busy, the panel hidden, the desktop frozen, `tool` run on the
    // frozen picture, and back. False when it could not run (busy, unreadable screen), which
    // `respond` is told.
    bool RunScreenTool(const platform::InstanceChannel::Responder& respond,
                       const std::function<void(const QImage& frozen)>& tool);
    EditorContext& editorContext();

    platform::Platform& platform_;
    TProgramSettings& settings_;
    const SettingsFolders& folders_;
    QString programFolder_;
    bool headless_;
    PanelSide& panel_;
    Prompts& prompts_;
    std::function<void(int ms)> pause_;
    SettleClock settleClock_ = RealClock();

    BusyState busy_;
    std::unique_ptr<EditorContext> editorContext_;
    std::unique_ptr<TMainWin> editor_;
    bool panelWasVisible_ = false;
    bool takesForeground_ = false;
    bool outputFolderOpened_ = false;
    bool busyMessageShown_ = false;
    bool dispatching_ = false;
    platform::WindowId previousForeground_ = platform::kNoWindow;
};

} // namespace kvc
