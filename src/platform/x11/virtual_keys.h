#pragma once
#include <QtGlobal>

namespace kvc::platform::x11 {
// X keysym of a key code of the seam (the virtual-key codes hotkeys store); 0 when the key has
// none.
quint32 KeysymForVirtualKey(quint32 vk);
// The key code of the seam of an X keysym (either letter case, the keypad's Enter as Return);
// 0 when the program names no such key.
quint32 VirtualKeyForKeysym(quint32 keysym);
} // namespace kvc::platform::x11
