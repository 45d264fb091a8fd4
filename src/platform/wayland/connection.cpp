/*
 * Opens the Wayland display, binds the globals the platform uses and learns each output's place,
 * size and scale. open() needs the registry events first, the output events after them and then
 * the xdg output events, each delivered by a roundtrip. screenRect turns an output's layout
 * rectangle into screen coordinates with one scale for the whole connection, the largest of the
 * outputs'. The destructor releases every bound object before it disconnects.
 */
#include "connection.h"

#include <algorithm>
#include <cstring>

namespace kvc::platform::wayland {

QRect ToScreen(const QRect& layout, int scale) {
    // Multiplies position and size alike: (1920,0,1920,1080) at scale 2 becomes
    // (3840,0,3840,2160).
    return QRect(layout.topLeft() * scale, layout.size() * scale);
}

Connection::~Connection() {
    // Each xdg output is destroyed before the wl_output it describes, and the display is
    // disconnected last because every proxy belongs to it.
    for (const auto& o : outputs_) {
        if (o->layout)
            zxdg_output_v1_destroy(o->layout);
        wl_output_destroy(o->proxy);
    }
    if (xdgOutputs_)
        zxdg_output_manager_v1_destroy(xdgOutputs_);
    if (screencopy_)
        zwlr_screencopy_manager_v1_destroy(screencopy_);
    if (pointerManager_)
        zwlr_virtual_pointer_manager_v1_destroy(pointerManager_);
    if (keyboardManager_)
        zwp_virtual_keyboard_manager_v1_destroy(keyboardManager_);
    if (dataControl_)
        zwlr_data_control_manager_v1_destroy(dataControl_);
    if (fakeInput_)
        org_kde_kwin_fake_input_destroy(fakeInput_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (shm_)
        wl_shm_destroy(shm_);
    if (registry_)
        wl_registry_destroy(registry_);
    if (display_)
        wl_display_disconnect(display_);
}

bool Connection::open() {
    // A null name connects to the display named by WAYLAND_DISPLAY, or wayland-0 when it is unset.
    display_ = wl_display_connect(nullptr);
    if (!display_)
        return false;
    // Fails when the compositor offers no shared memory or no output.
    registry_ = wl_display_get_registry(display_);
    // The removal of a global is ignored.
    static const wl_registry_listener listener = {&Connection::global,
                                                  [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry_, &listener, this);
    // The globals, then the outputs' geometry and modes.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0 || !shm_ ||
        outputs_.empty())
        return false;
    // Without xdg outputs the logical size is the current mode divided by the integer scale, so
    // 3840x2160 at scale 2 gives 1920x1080. Outputs that lack a mode or a scale are left as they
    // are.
    for (const auto& o : outputs_)
        if (o->scale > 0 && !o->pixels.isEmpty())
            o->logicalSize = o->pixels / o->scale;
    // The exact place and size of each output in the layout (fractional scales, rotated
    // outputs) come from its xdg output.
    if (xdgOutputs_) {
        // Only the logical position and size are used; done, name and description are ignored.
        // They replace the wl_output values, so an output scaled by 1.5 at 3840x2160 reports
        // 2560x1440.
        static const zxdg_output_v1_listener layoutListener = {
            [](void* d, zxdg_output_v1*, int32_t x, int32_t y) {
                static_cast<Output*>(d)->position = QPoint(x, y);
            },
            [](void* d, zxdg_output_v1*, int32_t w, int32_t h) {
                static_cast<Output*>(d)->logicalSize = QSize(w, h);
            },
            [](void*, zxdg_output_v1*) {}, [](void*, zxdg_output_v1*, const char*) {},
            [](void*, zxdg_output_v1*, const char*) {}};
        for (const auto& o : outputs_) {
            o->layout = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, o->proxy);
            // The xdg listener writes into the same Output as the wl_output listener, so its
            // values replace the earlier ones.
            zxdg_output_v1_add_listener(o->layout, &layoutListener, o.get());
        }
        // A further roundtrip delivers the xdg output events.
        if (wl_display_roundtrip(display_) < 0)
            return false;
    }
    for (const auto& o : outputs_)
        scale_ = std::max(scale_, o->scale);
    return true;
}

QRect Connection::screenRect(const Output& o) const {
    // Position and logical size are in layout units, so both are multiplied by the connection's
    // scale.
    return ToScreen(QRect(o.position, o.logicalSize), scale_);
}

void Connection::global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                        uint32_t version) {
    auto* self = static_cast<Connection*>(data);
    const auto is = [interface](const wl_interface& i) {
        return std::strcmp(interface, i.name) == 0;
    };
    const auto bind = [&](const wl_interface& i, uint32_t wanted) {
        // Asks for the lower of the advertised and the wanted version, so the bind never exceeds
        // what the compositor offers.
        return wl_registry_bind(registry, name, &i, std::min(version, wanted));
    };
    if (is(wl_shm_interface)) {
        self->shm_ = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
    } else if (is(zwlr_screencopy_manager_v1_interface)) {
        self->screencopy_ =
            static_cast<zwlr_screencopy_manager_v1*>(bind(zwlr_screencopy_manager_v1_interface, 1));
    } else if (is(zxdg_output_manager_v1_interface)) {
        self->xdgOutputs_ =
            static_cast<zxdg_output_manager_v1*>(bind(zxdg_output_manager_v1_interface, 2));
    } else if (is(wl_seat_interface) && !self->seat_) {
        self->seat_ = static_cast<wl_seat*>(bind(wl_seat_interface, 1));
    } else if (is(zwlr_virtual_pointer_manager_v1_interface)) {
        self->pointerManager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
            bind(zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (is(org_kde_kwin_fake_input_interface)) {
        self->fakeInput_ =
            static_cast<org_kde_kwin_fake_input*>(bind(org_kde_kwin_fake_input_interface, 4));
    } else if (is(zwp_virtual_keyboard_manager_v1_interface)) {
        self->keyboardManager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            bind(zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (is(zwlr_data_control_manager_v1_interface)) {
        self->dataControl_ = static_cast<zwlr_data_control_manager_v1*>(
            bind(zwlr_data_control_manager_v1_interface, 1));
    } else if (is(wl_output_interface)) {
        auto o = std::make_unique<Output>();
        // Bound at version 2, which sends geometry, mode, done and scale but not name or
        // description, so those listener slots are null.
        o->proxy = static_cast<wl_output*>(bind(wl_output_interface, 2));
        static const wl_output_listener listener = {
            [](void* d, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
               const char*, int32_t) { static_cast<Output*>(d)->position = QPoint(x, y); },
            [](void* d, wl_output*, uint32_t flags, int32_t w, int32_t h, int32_t) {
                // Only the current mode sets the pixel size.
                if (flags & WL_OUTPUT_MODE_CURRENT)
                    static_cast<Output*>(d)->pixels = QSize(w, h);
            },
            [](void*, wl_output*) {},
            [](void* d, wl_output*, int32_t factor) {
                // A factor below 1 counts as 1.
                static_cast<Output*>(d)->scale = std::max(1, int(factor));
            },
            nullptr,
            nullptr};
        wl_output_add_listener(o->proxy, &listener, o.get());
        // The vector owns each output through unique_ptr, so the address given to the listeners
        // stays valid as the vector grows.
        self->outputs_.push_back(std::move(o));
    }
}

} // namespace kvc::platform::wayland
