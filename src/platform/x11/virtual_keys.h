#pragma once
#include <QtGlobal>

namespace kvc::platform::x11 {
// X keysym of a virtual-key code as hotkeys store it; 0 when the key has none.
quint32 KeysymForVirtualKey(quint32 vk);
} // namespace kvc::platform::x11
