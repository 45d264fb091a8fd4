#pragma once
// The desktop portal's Screenshot interface (org.freedesktop.portal.Screenshot on the session
// bus): a picture of the whole desktop from any desktop that offers the portal, GNOME, KDE and
// the wlroots compositors alike, for a compositor that lets no client copy its outputs.

#include <QImage>
#include <QString>

namespace kvc::platform::portal {

// The desktop as the portal pictures it, without asking the user; a null image, and `why` set,
// when there is no portal, it refused, or its picture cannot be read.
QImage PortalScreenshot(QString* why = nullptr);

} // namespace kvc::platform::portal
