#pragma once
// The named keys of the seam (keys::), the modifiers aside, with the toolkit's key, the XKB
// name a desktop's shortcut notation uses and the Linux input code: one table for every backend
// that names a key to the desktop or sends one.

#include "platform.h"

#include <Qt>

namespace kvc::platform {

struct NamedKey {
    KeyCode key;
    Qt::Key qtKey;
    const char* xkbName;
    quint32 evdevCode; // the Linux input code a virtual keyboard sends
};

inline constexpr NamedKey kNamedKeys[] = {{keys::PrintScreen, Qt::Key_Print, "Print", 99},
                                          {keys::Return, Qt::Key_Return, "Return", 28},
                                          {keys::Escape, Qt::Key_Escape, "Escape", 1},
                                          {keys::Space, Qt::Key_Space, "space", 57},
                                          {keys::PageUp, Qt::Key_PageUp, "Prior", 104},
                                          {keys::PageDown, Qt::Key_PageDown, "Next", 109},
                                          {keys::End, Qt::Key_End, "End", 107},
                                          {keys::Home, Qt::Key_Home, "Home", 102},
                                          {keys::Left, Qt::Key_Left, "Left", 105},
                                          {keys::Up, Qt::Key_Up, "Up", 103},
                                          {keys::Right, Qt::Key_Right, "Right", 106},
                                          {keys::Down, Qt::Key_Down, "Down", 108}};

// The row of a named key; null for any other key.
inline const NamedKey* NamedKeyOf(KeyCode key) {
    for (const NamedKey& k : kNamedKeys)
        if (k.key == key)
            return &k;
    return nullptr;
}

// Letters and digits are their ASCII codes; the function keys F1..F24 follow from 0x70.
inline bool IsLetterOrDigit(KeyCode key) {
    return (key >= 0x41 && key <= 0x5A) || (key >= 0x30 && key <= 0x39);
}
inline bool IsFunctionKey(KeyCode key) {
    return key >= 0x70 && key <= 0x87;
}

} // namespace kvc::platform
