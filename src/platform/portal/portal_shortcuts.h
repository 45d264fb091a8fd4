#pragma once
// The desktop portal's GlobalShortcuts interface (org.freedesktop.portal.GlobalShortcuts): the
// program's hotkeys bound by the desktop, which shows the user what is asked for and lets them
// choose the keys. Desktops that implement it (KDE Plasma among them) have no other way for a
// Wayland program to hear a key pressed elsewhere.

#include "platform/platform.h"

#include <memory>

namespace kvc::platform::portal {

// The hotkeys of one portal session; null when the desktop's portal has no global shortcuts.
std::unique_ptr<Hotkeys> CreatePortalShortcuts();

// The trigger the portal is asked for, in the freedesktop.org shortcut notation
// ("CTRL+SHIFT+a", "LOGO+Print"); empty for a key it has no name for.
QString PortalTrigger(quint32 modifiers, KeyCode key);

} // namespace kvc::platform::portal
