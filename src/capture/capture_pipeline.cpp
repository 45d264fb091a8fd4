/*
 * Helpers shared by the capture commands: the delay schedule before a capture, the fill colour
 * outside a shape, grabbing the desktop or the pointer's monitor with the cursor drawn in, the
 * active-window and full-screen captures, and the output DPI. The active-window capture takes the
 * foreground window's top-level shape, grabs the whole virtual desktop and copies only the
 * outlined area onto a background of the fill colour.
 */
#include "capture_pipeline.h"

#include "capture_commands.h"

#include "base/system_helpers.h"

#include "capture/window_shape.h"

#include <QFileInfo>
#include <QPainter>

namespace kvc {

bool TakesForeground(CaptureMode mode) {
    return CaptureCommandOf(mode).takesForeground;
}

// With an audible countdown (more than one second, notification on, audio present), each second
// becomes a step {800, 1000, 200}, the last {800, 1500, 200}, followed by a closing {100, 0, 0};
// so 3 seconds give four steps. Otherwise there is one step {seconds * 1000, 0, 0}, e.g. {1000, 0,
// 0} for 1 second.
std::vector<DelayStep> DelaySchedule(int seconds, bool audioNotification, bool hasAudioOutput) {
    if (seconds <= 0)
        return {};
    if (seconds > 1 && audioNotification && hasAudioOutput) {
        std::vector<DelayStep> steps;
        for (int i = 1; i <= seconds; ++i)
            steps.push_back({800, i == seconds ? 1500 : 1000, 200});
        steps.push_back({100, 0, 0});
        return steps;
    }
    return {{seconds * 1000, 0, 0}};
}

bool PostProcessesCaptures(const TProgramSettings& s) {
    return s.UseCaption || (s.UseEffects && (s.UseDropShadow || s.UseTornEdge || s.UseWatermark));
}

QRgb OutsideFillColor(const TProgramSettings& s) {
    // The key colour is used only when drop shadow or torn edge will run, since those effects
    // treat it as transparent; otherwise the outside is plain white.
    const bool keyed = s.UseEffects && (s.UseDropShadow || s.UseTornEdge);
    return keyed ? ColorToRgb(TransparencyKeyColor) : qRgb(255, 255, 255);
}

void DrawCursor(platform::Platform& p, QImage& image, const QPoint& origin) {
    if (!p.cursor->visible())
        return;
    const auto cursor = p.cursor->image();
    if (!cursor || cursor->image.isNull())
        return;
    const QPoint at = p.cursor->position() - cursor->hotspot - origin;
    QPainter painter(&image);
    painter.drawImage(at, cursor->image);
}

QImage GrabDesktop(platform::Platform& p, bool withCursor) {
    const QRect desk = p.desktop->virtualDesktop();
    QImage image = p.grabber->grab(desk);
    if (withCursor && !image.isNull())
        DrawCursor(p, image, desk.topLeft());
    return image;
}

QImage GrabMonitorAtCursor(platform::Platform& p, bool withCursor) {
    const QPoint at = p.cursor->position();
    const QRect monitor = MonitorRectAt(p.desktop->monitors(), at.x(), at.y());
    QImage image = p.grabber->grabMonitor(monitor);
    // The cursor is drawn only when the grab has the monitor's size, since its offset is worked
    // out in the monitor's coordinates.
    if (withCursor && !image.isNull() && image.size() == monitor.size())
        DrawCursor(p, image, monitor.topLeft());
    return image;
}

std::optional<Capture> CaptureActiveWindowImage(platform::Platform& p, const TProgramSettings& s) {
    const platform::WindowId target = p.windows->foregroundWindow();
    if (target == platform::kNoWindow)
        return std::nullopt;
    const auto window = TopLevelOf(p.windows->snapshot(), target);
    if (!window)
        return std::nullopt;
    const QRect desk = p.desktop->virtualDesktop();
    const WindowShape shape = MakeWindowShape(*window, desk, p.windows->framesHaveRoundedCorners());
    if (shape.bounds.width() < 1 || shape.bounds.height() < 1)
        return std::nullopt;

    const QImage screen = GrabDesktop(p, s.DisplayMouseCursor);
    if (screen.isNull())
        return std::nullopt;
    QImage shot(shape.bounds.size(), QImage::Format_RGB32);
    const QRgb key = OutsideFillColor(s);
    shot.fill(key);
    // The outline is moved to the picture's origin, so the clip and the returned shape share the
    // picture's coordinates.
    const QRegion outline = shape.outline.translated(-shape.bounds.topLeft());
    {
        QPainter painter(&shot);
        painter.setClipRegion(outline);
        painter.drawImage(QPoint(0, 0), screen, shape.bounds);
    }
    return Capture::Shaped(std::move(shot), outline, key);
}

Capture CaptureFullScreenImage(platform::Platform& p, const TProgramSettings& s) {
    QImage picture = GrabMonitorAtCursor(p, s.DisplayMouseCursor);
    if (picture.isNull())
        return Capture::Ended(Capture::Status::ScreenUnreadable);
    return Capture::Of(std::move(picture));
}

int GetOutputDPI(const TProgramSettings& s, int screenDpi) {
    if (s.UseScreenDPI)
        return screenDpi;
    // A custom DPI outside 10 to 5000 falls back to the screen's value; for example 0 or 6000
    // gives screenDpi.
    return s.DPI < 10 || s.DPI > 5000 ? screenDpi : s.DPI;
}

} // namespace kvc
