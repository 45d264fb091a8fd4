#pragma once
// The program's hotkeys with KDE's global shortcut service (org.kde.kglobalaccel, which KWin
// hosts): registered under the program's launcher entry, so that they work from any program and
// show, changeable, in System Settings' Shortcuts.

#include "platform/platform.h"

#include <memory>

namespace kvc::platform::kwin {

// The hotkeys KDE binds; null where its global shortcut service is not on the session bus.
std::unique_ptr<Hotkeys> CreateKdeGlobalShortcuts();

// The key combination as the toolkit and KDE's service number it (modifiers | key); 0 for a key
// without one.
int KeyCombination(quint32 modifiers, KeyCode key);

} // namespace kvc::platform::kwin
