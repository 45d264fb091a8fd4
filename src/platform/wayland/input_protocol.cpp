/*
 * Builds by hand the libwayland tables that describe three protocols, then provides one
 * marshalling function per request. Each wl_message names a request or event, gives its argument
 * signature and points into kTypes at the interfaces of its arguments. Each wl_interface collects
 * those messages in protocol order. The functions send a request by its index in those arrays, so
 * the indexes and the array order must stay in step. The keymap helper builds the memory file that
 * the virtual keyboard needs before its keys can be read.
 */
#include "input_protocol.h"

#include <sys/mman.h>
#include <unistd.h>

namespace kvc::platform::wayland {
namespace {

// Argument types of every message, as libwayland reads them: one entry per argument, the
// interface of an object or new-id argument, null for the others.
const wl_interface* kTypes[] = {
    nullptr, // 0-4: plain numbers
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    &wl_seat_interface, // 5-6: create_virtual_pointer (seat, new pointer)
    &kVirtualPointerInterface,
    &wl_seat_interface, // 7-9: create_virtual_pointer_with_output (not sent)
    &wl_output_interface,
    &kVirtualPointerInterface,
    &wl_seat_interface, // 10-11: create_virtual_keyboard (seat, new keyboard)
    &kVirtualKeyboardInterface,
    &kDataControlSourceInterface, // 12: create_data_source (new source)
    &kDataControlDeviceInterface, // 13-14: get_data_device (new device, seat)
    &wl_seat_interface,
    &kDataControlSourceInterface, // 15: set_selection (source)
    &kDataControlOfferInterface,  // 16: data_offer, selection (offer)
};

// In a signature, "o" is an object, "n" a new id, "?" allows null, and a leading digit is the
// version in which the message was added. The types pointer gives one entry per argument, which is
// why create_virtual_pointer starts at index 5 (seat, new pointer).
const wl_message kPointerManagerRequests[] = {
    {"create_virtual_pointer", "?on", kTypes + 5},
    {"destroy", "", kTypes + 0},
    {"create_virtual_pointer_with_output", "2?o?on", kTypes + 7},
};
// The position of each request here is its opcode, which the functions below use: motion_absolute
// is 1, button 2, frame 4, axis_source 5, axis_discrete 7 and destroy 8.
const wl_message kPointerRequests[] = {
    {"motion", "uff", kTypes + 0},   {"motion_absolute", "uuuuu", kTypes + 0},
    {"button", "uuu", kTypes + 0},   {"axis", "uuf", kTypes + 0},
    {"frame", "", kTypes + 0},       {"axis_source", "u", kTypes + 0},
    {"axis_stop", "uu", kTypes + 0}, {"axis_discrete", "uufi", kTypes + 0},
    {"destroy", "", kTypes + 0},
};
const wl_message kKeyboardManagerRequests[] = {
    {"create_virtual_keyboard", "on", kTypes + 10},
};
const wl_message kKeyboardRequests[] = {
    {"keymap", "uhu", kTypes + 0},
    {"key", "uuu", kTypes + 0},
    {"modifiers", "uuuu", kTypes + 0},
    {"destroy", "", kTypes + 0},
};
// create_data_source is 0 and get_data_device is 1; get_data_device takes its new id before the
// seat, which matches the order of the arguments in GetDataDevice.
const wl_message kDataManagerRequests[] = {
    {"create_data_source", "n", kTypes + 12},
    {"get_data_device", "no", kTypes + 13},
    {"destroy", "", kTypes + 0},
};
const wl_message kDeviceRequests[] = {
    {"set_selection", "?o", kTypes + 15},
    {"destroy", "", kTypes + 0},
};
// data_offer creates a new object, so its type entry must name the offer interface; otherwise
// libwayland could not make the proxy for the incoming offer.
const wl_message kDeviceEvents[] = {
    {"data_offer", "n", kTypes + 16},
    {"selection", "?o", kTypes + 16},
    {"finished", "", kTypes + 0},
};
const wl_message kSourceRequests[] = {
    {"offer", "s", kTypes + 0},
    {"destroy", "", kTypes + 0},
};
// Events are numbered in the same way, so a listener must list send before cancelled.
const wl_message kSourceEvents[] = {
    {"send", "sh", kTypes + 0},
    {"cancelled", "", kTypes + 0},
};
const wl_message kOfferRequests[] = {
    {"receive", "sh", kTypes + 0},
    {"destroy", "", kTypes + 0},
};
const wl_message kOfferEvents[] = {
    {"offer", "s", kTypes + 0},
};

constexpr uint32_t kAxisSourceWheel = 0;

} // namespace

// The fields are the name, the version, the request count and requests, and the event count and
// events. The counts must equal the lengths of the arrays above. The managers receive no events,
// so they have none.
const wl_interface kVirtualPointerManagerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 3, kPointerManagerRequests, 0, nullptr};
const wl_interface kVirtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9,
                                               kPointerRequests,          0, nullptr};
const wl_interface kVirtualKeyboardManagerInterface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, kKeyboardManagerRequests, 0, nullptr};
const wl_interface kVirtualKeyboardInterface = {"zwp_virtual_keyboard_v1", 1, 4,
                                                kKeyboardRequests,         0, nullptr};
const wl_interface kDataControlManagerInterface = {"zwlr_data_control_manager_v1", 1, 3,
                                                   kDataManagerRequests,           0, nullptr};
const wl_interface kDataControlDeviceInterface = {
    "zwlr_data_control_device_v1", 1, 2, kDeviceRequests, 3, kDeviceEvents};
const wl_interface kDataControlSourceInterface = {
    "zwlr_data_control_source_v1", 1, 2, kSourceRequests, 2, kSourceEvents};
const wl_interface kDataControlOfferInterface = {
    "zwlr_data_control_offer_v1", 1, 2, kOfferRequests, 1, kOfferEvents};

// A keymap file in memory, for the virtual keyboard: the keys this program sends are read with
// the ordinary evdev keycodes and a US layout.
int UsKeymapFile(uint32_t& size) {
    // The text comes with its terminating zero, because sizeof counts the whole array and is taken
    // as the size.
    static const char keymap[] = "xkb_keymap {\n"
                                 "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                                 "  xkb_types { include \"complete\" };\n"
                                 "  xkb_compat { include \"complete\" };\n"
                                 "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                                 "};\n";
    size = sizeof keymap; // the text's closing zero included, as the protocol expects
    // On any failure, -1 is returned and no descriptor is left open. On success, the caller owns
    // the descriptor and must close it.
    const int fd = memfd_create("kvc-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    // A short write would leave a truncated keymap, so it is treated as a failure.
    if (write(fd, keymap, size) != ssize_t(size)) {
        close(fd);
        return -1;
    }
    return fd;
}

wl_proxy* CreateVirtualPointer(wl_proxy* manager, wl_seat* seat) {
    // Passing nullptr as the new-id argument lets libwayland create the pointer proxy with the
    // given interface and the manager's version. That new proxy is returned.
    return wl_proxy_marshal_flags(manager, 0, &kVirtualPointerInterface,
                                  wl_proxy_get_version(manager), 0, seat, nullptr);
}

void PointerMotionAbsolute(wl_proxy* pointer, uint32_t time, uint32_t x, uint32_t y, uint32_t width,
                           uint32_t height) {
    wl_proxy_marshal_flags(pointer, 1, nullptr, wl_proxy_get_version(pointer), 0, time, x, y, width,
                           height);
}

void PointerButton(wl_proxy* pointer, uint32_t time, uint32_t button, bool pressed) {
    wl_proxy_marshal_flags(pointer, 2, nullptr, wl_proxy_get_version(pointer), 0, time, button,
                           uint32_t(pressed ? 1 : 0));
}

// Two requests are sent: axis_source (wheel) and then axis_discrete. For example, -2 notches send
// a value of -30 with a discrete count of -2. The events take effect together only once
// PointerFrame follows.
void PointerWheel(wl_proxy* pointer, uint32_t time, uint32_t axis, int notches) {
    const uint32_t version = wl_proxy_get_version(pointer);
    wl_proxy_marshal_flags(pointer, 5, nullptr, version, 0, kAxisSourceWheel);
    // Fifteen units a notch, the step of an ordinary mouse wheel.
    wl_proxy_marshal_flags(pointer, 7, nullptr, version, 0, time, axis,
                           wl_fixed_from_int(15 * notches), int32_t(notches));
}

void PointerFrame(wl_proxy* pointer) {
    wl_proxy_marshal_flags(pointer, 4, nullptr, wl_proxy_get_version(pointer), 0);
}

void DestroyVirtualPointer(wl_proxy* pointer) {
    // WL_MARSHAL_FLAG_DESTROY frees the proxy once the request is sent, so the pointer must not be
    // used again after this call.
    wl_proxy_marshal_flags(pointer, 8, nullptr, wl_proxy_get_version(pointer),
                           WL_MARSHAL_FLAG_DESTROY);
}

wl_proxy* CreateVirtualKeyboard(wl_proxy* manager, wl_seat* seat) {
    return wl_proxy_marshal_flags(manager, 0, &kVirtualKeyboardInterface,
                                  wl_proxy_get_version(manager), 0, seat, nullptr);
}

void KeyboardKeymap(wl_proxy* keyboard, int fd, uint32_t size) {
    // 1 is the value that marks the keymap as XKB text version 1.
    constexpr uint32_t kXkbV1 = 1;
    wl_proxy_marshal_flags(keyboard, 0, nullptr, wl_proxy_get_version(keyboard), 0, kXkbV1, fd,
                           size);
}

void KeyboardKey(wl_proxy* keyboard, uint32_t time, uint32_t key, bool pressed) {
    wl_proxy_marshal_flags(keyboard, 1, nullptr, wl_proxy_get_version(keyboard), 0, time, key,
                           uint32_t(pressed ? 1 : 0));
}

void DestroyVirtualKeyboard(wl_proxy* keyboard) {
    // destroy is request 3 of the keyboard. As with the pointer, the proxy is freed once the
    // request is sent.
    wl_proxy_marshal_flags(keyboard, 3, nullptr, wl_proxy_get_version(keyboard),
                           WL_MARSHAL_FLAG_DESTROY);
}

wl_proxy* CreateDataSource(wl_proxy* manager) {
    return wl_proxy_marshal_flags(manager, 0, &kDataControlSourceInterface,
                                  wl_proxy_get_version(manager), 0, nullptr);
}

void OfferMimeType(wl_proxy* source, const char* mimeType) {
    wl_proxy_marshal_flags(source, 0, nullptr, wl_proxy_get_version(source), 0, mimeType);
}

wl_proxy* GetDataDevice(wl_proxy* manager, wl_seat* seat) {
    // The new device comes first and the seat second, in the order the "no" signature gives.
    return wl_proxy_marshal_flags(manager, 1, &kDataControlDeviceInterface,
                                  wl_proxy_get_version(manager), 0, nullptr, seat);
}

void SetSelection(wl_proxy* device, wl_proxy* source) {
    // A null source is allowed ("?o").
    wl_proxy_marshal_flags(device, 0, nullptr, wl_proxy_get_version(device), 0, source);
}

void DestroyDataSource(wl_proxy* source) {
    wl_proxy_marshal_flags(source, 1, nullptr, wl_proxy_get_version(source),
                           WL_MARSHAL_FLAG_DESTROY);
}

void DestroyDataDevice(wl_proxy* device) {
    wl_proxy_marshal_flags(device, 1, nullptr, wl_proxy_get_version(device),
                           WL_MARSHAL_FLAG_DESTROY);
}

} // namespace kvc::platform::wayland
