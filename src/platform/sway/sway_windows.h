#pragma once
// The windows of sway, from its IPC: the layout tree, whose views are the top-level windows,
// and the command that focuses one.

#include "platform/platform.h"

#include <optional>

namespace kvc::platform::sway {

class SwayWindows final : public Windows {
public:
    // `scale`: screen coordinates per unit of sway's layout.
    SwayWindows(QString socket, int scale) : socket_(std::move(socket)), scale_(scale) {}

    WindowId foregroundWindow() const override;
    QVector<WindowInfo> snapshot() const override;
    std::optional<WindowInfo> info(WindowId id) const override;
    bool activate(WindowId id) override;
    bool spreadOverMonitors(const QString& title) override;
    // The output with the focus, in screen coordinates.
    std::optional<QRect> focusedOutput() const;

private:
    struct View {
        WindowInfo info;
        bool focused = false;
        qint64 pid = 0;
    };
    // The views of the tree, tiled ones first and floating ones after, as sway stacks them.
    QVector<View> views() const;
    QRect toScreen(const QRect& layout) const {
        return QRect(layout.topLeft() * scale_, layout.size() * scale_);
    }

    QString socket_;
    int scale_;
};

} // namespace kvc::platform::sway
