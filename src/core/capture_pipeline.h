#pragma once
// The capture pipeline's plain logic: grabbing, the active-window and full-screen modes, the
// delay schedule, the output resolution and the dispatch decision. The panel drives it; tests
// call it against the simulated desktop.

#include "program_settings.h"

#include "platform/platform.h"

#include <QImage>
#include <QRegion>

#include <optional>
#include <vector>

namespace kvc {

// RGB(17, 77, 177): the colour outside a shaped capture when a shadow or torn edge will run.
constexpr TColor TransparencyKeyColor = 0x00B14D11;
QRgb ColorToRgb(TColor colour);
TColor RgbToColor(QRgb rgb);

enum class CaptureMode { ActiveWindow, WindowObject, Rectangle, Freehand, FullScreen, Scrolling };
// Whether the program takes the foreground after the mode, by the command table.
bool TakesForeground(CaptureMode mode);

// Shape of the current capture, shared with the editor's edge, caption and selection commands.
struct CaptureShapeState {
    TColor CaptureKeyColor = clWhite;
    QRegion CaptureRegion;
    bool HasCaptureRegion = false;
    QRect CaptureRegionBounds;
    QString CaptionText; // "~" stands for an accepted empty caption
};

// One step of the capture delay: sleep, then (when toneHz > 0) a tone of toneMs.
struct DelayStep {
    int sleepMs = 0;
    int toneHz = 0;
    int toneMs = 0;
    bool operator==(const DelayStep&) const = default;
};
std::vector<DelayStep> DelaySchedule(int seconds, bool audioNotification, bool hasAudioOutput);

// The colour that fills the outside of a shaped capture under these settings.
QRgb OutsideFillColor(const TProgramSettings& s);

// The whole virtual desktop (white where no monitor is), the cursor drawn in on request.
QImage GrabDesktop(platform::Platform& p, bool withCursor);
// The monitor under the pointer.
QImage GrabMonitorAtCursor(platform::Platform& p, bool withCursor);
// Draws the pointer's image into `image` whose top-left corner is `origin` on the screen.
void DrawCursor(platform::Platform& p, QImage& image, const QPoint& origin);

// The foreground window cut out of a grab of the desktop, the outside filled with the key colour
// (or white). No value when there is no foreground window or its rectangle is empty: the
// caller then captures the full screen.
std::optional<QImage> CaptureActiveWindowImage(platform::Platform& p, const TProgramSettings& s,
                                               CaptureShapeState& state);
QImage CaptureFullScreenImage(platform::Platform& p, const TProgramSettings& s,
                              CaptureShapeState& state);

int GetOutputDPI(const TProgramSettings& s, int screenDpi);

enum class DispatchAction { ShowEditor, Clipboard, SaveAs, AutoSave, Print };
struct DispatchPlan {
    DispatchAction action = DispatchAction::ShowEditor;
    bool switchedToEditor = false; // the automatic save had no usable folder
};
DispatchPlan PlanDispatch(int destination, const QString& autoOutputFolder);

// Whether the automatic-save folder is usable.
bool AutoOutputFolderUsable(const QString& folder);

// What a hotkey capture does while the panel is busy.
enum class BusyResponse { ShowEditorWithMessage, Ignore };
BusyResponse BusyRule(bool hasCaptureEditor, bool busyMessageShown);
inline const QString kBusyMessage = QStringLiteral("在 Korvelant 編輯器關閉前無法進行螢幕擷取!");

} // namespace kvc
