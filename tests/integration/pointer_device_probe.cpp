// A pointer and a keyboard on a Wayland seat, as a user's mouse and keyboard would be: a
// headless compositor starts with none, and without them no program is given pointer or key
// input at all (a keyboard that comes only for one key, as wtype's does, may come before the
// program has taken the seat's keyboard). The pointer moves and clicks as
// its standard input says, one line each, and holds the device until that input ends:
//   move X Y WIDTH HEIGHT   (absolute, in a layout of WIDTH x HEIGHT)
//   press | release         (the left button)
// Each line is answered "done" once the compositor has taken it in.
//   pointer_device_probe   (with $WAYLAND_DISPLAY)
#include "platform/wayland/input_protocol.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace kvc::platform::wayland;

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
    wl_proxy* keyboards = nullptr;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, kVirtualPointerManagerInterface.name) == 0)
        g->manager = static_cast<wl_proxy*>(
            wl_registry_bind(registry, name, &kVirtualPointerManagerInterface, 1));
    else if (std::strcmp(interface, kVirtualKeyboardManagerInterface.name) == 0)
        g->keyboards = static_cast<wl_proxy*>(
            wl_registry_bind(registry, name, &kVirtualKeyboardManagerInterface, 1));
}

} // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return 1;
    Globals g;
    static const wl_registry_listener listener = {&Global, [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(wl_display_get_registry(display), &listener, &g);
    wl_display_roundtrip(display);
    if (!g.seat || !g.manager || !g.keyboards)
        return 1;
    wl_proxy* pointer = CreateVirtualPointer(g.manager, g.seat);
    wl_proxy* keyboard = CreateVirtualKeyboard(g.keyboards, g.seat);
    uint32_t size = 0;
    const int keymap = UsKeymapFile(size);
    if (keymap < 0)
        return 1;
    KeyboardKeymap(keyboard, keymap, size);
    wl_display_roundtrip(display);
    std::puts("ready");
    std::fflush(stdout);
    char line[128];
    uint32_t time = 1;
    while (std::fgets(line, sizeof line, stdin)) {
        unsigned x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(line, "move %u %u %u %u", &x, &y, &w, &h) == 4)
            PointerMotionAbsolute(pointer, time++, x, y, w, h);
        else if (std::string(line).rfind("press", 0) == 0)
            PointerButton(pointer, time++, 0x110, true);
        else if (std::string(line).rfind("release", 0) == 0)
            PointerButton(pointer, time++, 0x110, false);
        PointerFrame(pointer);
        wl_display_roundtrip(display);
        std::puts("done");
        std::fflush(stdout);
    }
    return 0;
}
