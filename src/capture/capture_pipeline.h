#pragma once
// The capture pipeline's plain logic: grabbing, the active-window and full-screen modes, the
// delay schedule and the output resolution. The panel drives it; tests
// call it against the simulated desktop.

#include "capture.h"

#include "base/settings/program_settings.h"

#include "platform/platform.h"

#include <QImage>
#include <QRegion>

#include <optional>
#include <vector>

namespace kvc {

enum class CaptureMode { ActiveWindow, WindowObject, Rectangle, Freehand, FullScreen, Scrolling };
// Whether the program takes the foreground after the mode, by the command table.
bool TakesForeground(CaptureMode mode);

// One step of the capture delay: sleep, then (when toneHz > 0) a tone of toneMs.
struct DelayStep {
    int sleepMs = 0;
    int toneHz = 0;
    int toneMs = 0;
    bool operator==(const DelayStep&) const = default;
};
std::vector<DelayStep> DelaySchedule(int seconds, bool audioNotification, bool hasAudioOutput);

// Whether a capture gets a caption or an edge effect (shadow, torn edge, watermark) after the
// grab under these settings.
bool PostProcessesCaptures(const TProgramSettings& s);

// The colour that fills the outside of a shaped capture under these settings.
QRgb OutsideFillColor(const TProgramSettings& s);

// The whole virtual desktop (white where no monitor is), the cursor drawn in on request.
QImage GrabDesktop(platform::Platform& p, bool withCursor);
// The monitor under the pointer.
QImage GrabMonitorAtCursor(platform::Platform& p, bool withCursor);
// Draws the pointer's image into `image` whose top-left corner is `origin` on the screen.
void DrawCursor(platform::Platform& p, QImage& image, const QPoint& origin);

// The foreground window cut out of a grab of the desktop in its shape, the outside filled with the
// key colour (or white). No value when there is no foreground window or its rectangle is empty:
// the caller then captures the full screen.
std::optional<Capture> CaptureActiveWindowImage(platform::Platform& p, const TProgramSettings& s);
// The monitor under the pointer; ScreenUnreadable when it cannot be read.
Capture CaptureFullScreenImage(platform::Platform& p, const TProgramSettings& s);

int GetOutputDPI(const TProgramSettings& s, int screenDpi);

} // namespace kvc
