#pragma once
// The windows of a Wayland compositor that tells them as one list of top-level views (sway's
// tree, KWin's script): the foreground window, the snapshot and one window's details are all
// read from a fresh list.

#include "platform.h"

#include <optional>

namespace kvc::platform {

class ListedWindows : public Windows {
public:
    WindowId foregroundWindow() const override {
        for (const View& v : views())
            if (v.focused)
                return v.info.id;
        return kNoWindow;
    }
    QVector<WindowInfo> snapshot() const override {
        QVector<WindowInfo> windows;
        for (const View& v : views())
            windows << v.info;
        return windows;
    }
    std::optional<WindowInfo> info(WindowId id) const override {
        for (const View& v : views())
            if (v.info.id == id)
                return v.info;
        return std::nullopt;
    }

protected:
    struct View {
        WindowInfo info;
        bool focused = false;
        qint64 pid = 0;
    };
    // The compositor's windows, topmost first; none when it did not answer.
    virtual QVector<View> views() const = 0;
};

} // namespace kvc::platform
