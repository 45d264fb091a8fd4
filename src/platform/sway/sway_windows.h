#pragma once
// The windows of sway, from its IPC: the layout tree, whose views are the top-level windows,
// and the command that focuses one.

#include "platform/listed_windows.h"

#include <optional>

namespace kvc::platform::sway {

class SwayWindows final : public ListedWindows {
public:
    // `scale`: screen coordinates per unit of sway's layout.
    SwayWindows(QString socket, int scale) : socket_(std::move(socket)), scale_(scale) {}

    bool activate(WindowId id) override;
    bool spreadOverMonitors(const QString& title) override;
    // The output with the focus, in screen coordinates.
    std::optional<QRect> focusedOutput() const;

private:
    // The views of the tree, tiled ones first and floating ones after, as sway stacks them.
    QVector<View> views() const override;
    QRect toScreen(const QRect& layout) const {
        return QRect(layout.topLeft() * scale_, layout.size() * scale_);
    }

    QString socket_;
    int scale_;
};

} // namespace kvc::platform::sway
