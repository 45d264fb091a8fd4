#pragma once
// The folders of the freedesktop.org conventions, which X11 and Wayland desktops share.

#include <QString>

namespace kvc::platform {

// The autostart folder: the user's (kind 1, under $XDG_CONFIG_HOME or ~/.config) or the first
// system one (kind 2, under $XDG_CONFIG_DIRS or /etc/xdg); empty for another kind or when the
// user's configuration folder is unknown.
QString XdgAutostartFolder(int kind);

} // namespace kvc::platform
