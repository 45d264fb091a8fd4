#pragma once
// The Wayland connection the backend's services share: the compositor's globals this program
// binds, and its outputs with their place and scale in the compositor's layout.

#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

namespace kvc::platform::wayland {

struct Output {
    wl_output* proxy = nullptr;
    zxdg_output_v1* layout = nullptr; // its xdg output, where the compositor offers them
    QPoint position;                  // in the compositor's layout
    QSize logicalSize;                // in the layout; the pixels divided by the scale
    QSize pixels;                     // of the current mode
    int scale = 1;
};

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Connects to $WAYLAND_DISPLAY and learns the globals and the outputs; false when the
    // compositor cannot be reached or offers no shared memory or no output.
    bool open();
    // The layout's scale in this program's screen coordinates: that of the densest output, so
    // that its pixels are the picture's pixels one for one.
    int scale() const { return scale_; }
    // Waits until the compositor has taken in every request sent so far.
    void sync() const { wl_display_roundtrip(display_); }

    wl_display* display() const { return display_; }
    wl_shm* shm() const { return shm_; }
    wl_seat* seat() const { return seat_; }
    zwlr_screencopy_manager_v1* screencopy() const { return screencopy_; }
    zwlr_virtual_pointer_manager_v1* pointerManager() const { return pointerManager_; }
    zwp_virtual_keyboard_manager_v1* keyboardManager() const { return keyboardManager_; }
    zwlr_data_control_manager_v1* dataControl() const { return dataControl_; }
    // KWin's fake input: offered only to a program whose launcher entry asks for it.
    org_kde_kwin_fake_input* fakeInput() const { return fakeInput_; }
    const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }

    // An output's rectangle in screen coordinates.
    QRect screenRect(const Output& o) const;

private:
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    zwlr_virtual_pointer_manager_v1* pointerManager_ = nullptr;
    org_kde_kwin_fake_input* fakeInput_ = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboardManager_ = nullptr;
    zwlr_data_control_manager_v1* dataControl_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    int scale_ = 1;
};

// Screen coordinates are the compositor's layout times the densest output's scale: an output
// of that scale shows its own pixels one for one, one of a lower scale is enlarged to the same
// density.
QRect ToScreen(const QRect& layout, int scale);

} // namespace kvc::platform::wayland
