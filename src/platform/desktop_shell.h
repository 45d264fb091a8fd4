#pragma once
// The shell services of the freedesktop.org desktops: documents and folders through the
// desktop's handlers, launchers as desktop entries, mail through xdg-email.

#include "platform.h"

#include <memory>

namespace kvc::platform {

std::unique_ptr<Shell> CreateDesktopShell();

} // namespace kvc::platform
