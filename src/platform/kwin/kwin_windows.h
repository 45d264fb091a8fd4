#pragma once
// The windows of KDE Plasma, from KWin: a short script run in KWin's scripting engine lists its
// windows (frame rectangle, focus, stacking, caption) and hands the list back over the session
// bus; another one gives a window the focus.

#include "platform/platform.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kvc::platform::kwin {

// Whether KWin's scripting is on the session bus.
bool KWinScriptingOffered();

class KWinWindows final : public Windows {
public:
    // `scale`: screen coordinates per unit of KWin's layout.
    explicit KWinWindows(int scale) : scale_(scale) {}

    WindowId foregroundWindow() const override;
    QVector<WindowInfo> snapshot() const override;
    std::optional<WindowInfo> info(WindowId id) const override;
    bool activate(WindowId id) override;
    bool framesHaveRoundedCorners() const override { return false; }

private:
    struct View {
        WindowInfo info;
        bool active = false;
    };
    // KWin's windows a user can capture, topmost first; none when KWin did not answer.
    QVector<View> views() const;
    // KWin names a window by a UUID; the program's windows have numbers, kept for the run.
    WindowId idOf(const QString& uuid) const;

    int scale_;
    mutable QHash<QString, WindowId> ids_;
};

} // namespace kvc::platform::kwin
