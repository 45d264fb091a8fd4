// A pointer and a keyboard on a Wayland seat, as a user's mouse and keyboard would be: a
// headless compositor starts with none, and without them no program is given pointer or key
// input at all (a keyboard that comes only for one key, as wtype's does, may come before the
// program has taken the seat's keyboard). The pointer moves and clicks as
// its standard input says, one line each, and holds the device until that input ends:
//   move X Y WIDTH HEIGHT   (absolute, in a layout of WIDTH x HEIGHT)
//   press | release         (the left button)
//   keys CODE...            (evdev codes pressed together; KWin's fake input only)
// Each line is answered "done" once the compositor has taken it in. Where the compositor has
// no virtual pointer but KWin's fake input (KDE Plasma, for a program its launcher entry lets
// in), the input goes through that.
//   pointer_device_probe   (with $WAYLAND_DISPLAY)
#include "platform/wayland/virtual_input.h"

#include "fake-input-client-protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace kvc::platform::wayland;

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwlr_virtual_pointer_manager_v1* manager = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    org_kde_kwin_fake_input* fake = nullptr;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
        g->fake = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}

// Presses the keys of `codes` (evdev codes) in their order, then lets go in the other order, as
// a combination is typed.
void PressTogether(org_kde_kwin_fake_input* fake, const char* codes) {
    std::vector<uint32_t> keys;
    for (const char* at = codes; *at;) {
        char* end = nullptr;
        const unsigned long code = std::strtoul(at, &end, 10);
        if (end == at)
            break;
        keys.push_back(uint32_t(code));
        at = end;
    }
    for (uint32_t code : keys)
        org_kde_kwin_fake_input_keyboard_key(fake, code, WL_KEYBOARD_KEY_STATE_PRESSED);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        org_kde_kwin_fake_input_keyboard_key(fake, *it, WL_KEYBOARD_KEY_STATE_RELEASED);
}

// The same lines through KWin's fake input (coordinates in its layout, the WIDTH and HEIGHT
// of a line being the layout's).
int RunFakeInput(wl_display* display, org_kde_kwin_fake_input* fake) {
    org_kde_kwin_fake_input_authenticate(fake, "pointer_device_probe", "test input");
    wl_display_roundtrip(display);
    std::puts("ready");
    std::fflush(stdout);
    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
        unsigned x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(line, "move %u %u %u %u", &x, &y, &w, &h) == 4)
            org_kde_kwin_fake_input_pointer_motion_absolute(fake, wl_fixed_from_int(int(x)),
                                                            wl_fixed_from_int(int(y)));
        else if (std::string(line).rfind("press", 0) == 0)
            org_kde_kwin_fake_input_button(fake, 0x110, WL_POINTER_BUTTON_STATE_PRESSED);
        else if (std::string(line).rfind("release", 0) == 0)
            org_kde_kwin_fake_input_button(fake, 0x110, WL_POINTER_BUTTON_STATE_RELEASED);
        else if (std::string(line).rfind("keys", 0) == 0)
            PressTogether(fake, line + 4);
        wl_display_roundtrip(display);
        std::puts("done");
        std::fflush(stdout);
    }
    return 0;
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
    if ((!g.manager || !g.keyboards) && g.fake)
        return RunFakeInput(display, g.fake);
    if (!g.seat || !g.manager || !g.keyboards)
        return 1;
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
    uint32_t size = 0;
    const int keymap = UsKeymapFile(size);
    if (keymap < 0)
        return 1;
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap, size);
    wl_display_roundtrip(display);
    std::puts("ready");
    std::fflush(stdout);
    char line[128];
    uint32_t time = 1;
    while (std::fgets(line, sizeof line, stdin)) {
        unsigned x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(line, "move %u %u %u %u", &x, &y, &w, &h) == 4)
            zwlr_virtual_pointer_v1_motion_absolute(pointer, time++, x, y, w, h);
        else if (std::string(line).rfind("press", 0) == 0)
            zwlr_virtual_pointer_v1_button(pointer, time++, 0x110, WL_POINTER_BUTTON_STATE_PRESSED);
        else if (std::string(line).rfind("release", 0) == 0)
            zwlr_virtual_pointer_v1_button(pointer, time++, 0x110,
                                           WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        std::puts("done");
        std::fflush(stdout);
    }
    return 0;
}
