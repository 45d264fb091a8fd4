#pragma once
// The client side of three wlroots protocols, written out by hand from their published
// interfaces like the screen copy's: the virtual pointer (zwlr_virtual_pointer_manager_v1,
// version 1) and the virtual keyboard (zwp_virtual_keyboard_manager_v1), through which the
// scrolling capture moves, clicks, wheels and types; and the data control
// (zwlr_data_control_manager_v1, version 1), through which a process with no window keeps a
// picture on the clipboard.

#include <wayland-client.h>

#include <cstdint>

namespace kvc::platform::wayland {

extern const wl_interface kVirtualPointerManagerInterface;
extern const wl_interface kVirtualPointerInterface;
extern const wl_interface kVirtualKeyboardManagerInterface;
extern const wl_interface kVirtualKeyboardInterface;
extern const wl_interface kDataControlManagerInterface;
extern const wl_interface kDataControlDeviceInterface;
extern const wl_interface kDataControlSourceInterface;
extern const wl_interface kDataControlOfferInterface;

wl_proxy* CreateVirtualPointer(wl_proxy* manager, wl_seat* seat);
void PointerMotionAbsolute(wl_proxy* pointer, uint32_t time, uint32_t x, uint32_t y, uint32_t width,
                           uint32_t height);
void PointerButton(wl_proxy* pointer, uint32_t time, uint32_t button, bool pressed);
// One wheel notch per unit of `notches` on `axis` (0 vertical, 1 horizontal); positive moves
// down or right, as the protocol counts.
void PointerWheel(wl_proxy* pointer, uint32_t time, uint32_t axis, int notches);
void PointerFrame(wl_proxy* pointer);
void DestroyVirtualPointer(wl_proxy* pointer);

wl_proxy* CreateVirtualKeyboard(wl_proxy* manager, wl_seat* seat);
// The keymap (XKB text format) the keys are read with, as a file descriptor and its size.
void KeyboardKeymap(wl_proxy* keyboard, int fd, uint32_t size);
// A keymap file in memory (the evdev keycodes, a US layout) and its size, for KeyboardKeymap;
// -1 when it cannot be made.
int UsKeymapFile(uint32_t& size);
// A key by its evdev code.
void KeyboardKey(wl_proxy* keyboard, uint32_t time, uint32_t key, bool pressed);
void DestroyVirtualKeyboard(wl_proxy* keyboard);

// The data-control source's events, in the protocol's order.
struct DataSourceListener {
    void (*send)(void* data, wl_proxy* source, const char* mimeType, int32_t fd);
    void (*cancelled)(void* data, wl_proxy* source);
};
wl_proxy* CreateDataSource(wl_proxy* manager);
void OfferMimeType(wl_proxy* source, const char* mimeType);
wl_proxy* GetDataDevice(wl_proxy* manager, wl_seat* seat);
void SetSelection(wl_proxy* device, wl_proxy* source);
void DestroyDataSource(wl_proxy* source);
void DestroyDataDevice(wl_proxy* device);

} // namespace kvc::platform::wayland
