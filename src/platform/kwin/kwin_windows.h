#pragma once
// The windows of KDE Plasma, from KWin: a short script run in KWin's scripting engine lists its
// windows (frame rectangle, focus, stacking, caption) and hands the list back over the session
// bus; another one gives a window the focus.

#include "platform/listed_windows.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kvc::platform::kwin {

class KWinWindows final : public ListedWindows {
public:
    // `scale`: screen coordinates per unit of KWin's layout.
    explicit KWinWindows(int scale) : scale_(scale) {}

    bool activate(WindowId id) override;

private:
    // KWin's windows a user can capture, topmost first; none when KWin did not answer.
    QVector<View> views() const override;
    // KWin names a window by a UUID; the program's windows have numbers, kept for the run.
    WindowId idOf(const QString& uuid) const;

    int scale_;
    mutable QHash<QString, WindowId> ids_;
};

} // namespace kvc::platform::kwin
