#include "virtual_keys.h"

#include <X11/keysym.h>

#include <utility>

namespace kvc::platform::x11 {

namespace {

constexpr std::pair<quint32, quint32> kNamedKeys[] = {
    {0x08, XK_BackSpace},    {0x09, XK_Tab},        {0x0D, XK_Return},      {0x10, XK_Shift_L},
    {0x11, XK_Control_L},    {0x12, XK_Alt_L},      {0x13, XK_Pause},       {0x1B, XK_Escape},
    {0x20, XK_space},        {0x21, XK_Prior},      {0x22, XK_Next},        {0x23, XK_End},
    {0x24, XK_Home},         {0x25, XK_Left},       {0x26, XK_Up},          {0x27, XK_Right},
    {0x28, XK_Down},         {0x2C, XK_Print},      {0x2D, XK_Insert},      {0x2E, XK_Delete},
    {0x6A, XK_KP_Multiply},  {0x6B, XK_KP_Add},     {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal},
    {0x6F, XK_KP_Divide},    {0x90, XK_Num_Lock},   {0x91, XK_Scroll_Lock}, {0xBA, XK_semicolon},
    {0xBB, XK_equal},        {0xBC, XK_comma},      {0xBD, XK_minus},       {0xBE, XK_period},
    {0xBF, XK_slash},        {0xC0, XK_grave},      {0xDB, XK_bracketleft}, {0xDC, XK_backslash},
    {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

} // namespace

quint32 VirtualKeyForKeysym(quint32 sym) {
    if (sym >= XK_0 && sym <= XK_9)
        return 0x30 + (sym - XK_0);
    if (sym >= XK_a && sym <= XK_z)
        return 0x41 + (sym - XK_a);
    if (sym >= XK_A && sym <= XK_Z)
        return 0x41 + (sym - XK_A);
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return 0x60 + (sym - XK_KP_0);
    if (sym >= XK_F1 && sym <= XK_F24)
        return 0x70 + (sym - XK_F1);
    if (sym == XK_KP_Enter)
        return 0x0D;
    if (sym == XK_Shift_R)
        return 0x10;
    if (sym == XK_Control_R)
        return 0x11;
    if (sym == XK_Alt_R)
        return 0x12;
    for (const auto& [code, named] : kNamedKeys)
        if (named == sym)
            return code;
    return 0;
}

quint32 KeysymForVirtualKey(quint32 vk) {
    if (vk >= 0x30 && vk <= 0x39)
        return XK_0 + (vk - 0x30);
    if (vk >= 0x41 && vk <= 0x5A)
        return XK_a + (vk - 0x41);
    if (vk >= 0x60 && vk <= 0x69)
        return XK_KP_0 + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87)
        return XK_F1 + (vk - 0x70);
    for (const auto& [code, sym] : kNamedKeys)
        if (code == vk)
            return sym;
    return 0;
}

} // namespace kvc::platform::x11
