#pragma once
// The screen of KDE Plasma through KWin's own screenshot service (org.kde.KWin.ScreenShot2):
// exact pixels handed over in a pipe, no file written. KWin serves it only to programs whose
// desktop entry names the interface (X-KDE-DBUS-Restricted-Interfaces); where it refuses, the
// grabber given as the fallback (the desktop portal) takes over for the rest of the run.

#include "platform/platform.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace kvc::platform::kwin {

// Whether KWin (KDE Plasma's compositor, which serves its screenshots and its scripting there)
// is on the session bus.
bool KWinOnSessionBus();

// The whole workspace as KWin pictures it (its outputs' own pixels, the pointer left out); none
// when KWin refuses or fails, `why` then says why.
std::optional<QImage> KWinWorkspacePicture(QString* why = nullptr);

// `desktop`: the whole layout in screen coordinates.
std::unique_ptr<ScreenGrabber> CreateKWinGrabber(QRect desktop,
                                                 std::unique_ptr<ScreenGrabber> fallback);

} // namespace kvc::platform::kwin
