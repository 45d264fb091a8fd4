#pragma once
// The browser-document engine: a page is scrolled through the browser's own interface, screen by
// screen and column by column, and every grab of the page's visible area is placed at the
// page's scroll offsets. No pixels are matched; the browser says where each grab belongs.

#include "scroll_engine.h"
#include "scroll_target.h"

#include "platform/platform.h"

#include <optional>

namespace kvc {

// Whether the document answers for both its body and its root element.
bool IsWebDocument(platform::WebDocument* document);

// The element whose metrics describe the page: the body when it is taller than the root
// element, otherwise the root.
enum class ScrollingElement { Body, Root };
ScrollingElement ChooseScrollingElement(const platform::ElementScroll& body,
                                        const platform::ElementScroll& root);

struct DocumentCaptureEnv {
    platform::ScreenGrabber* grabber = nullptr;
    SettleClock clock;
    SettleTiming timing;
    std::function<bool()> cancelled;
};

// The whole page, or no value when a call to the document failed (the caller then captures
// the window with the generic engine).
std::optional<ScrollCapture> CaptureDocument(platform::WebDocument& document,
                                             const DocumentCaptureEnv& env,
                                             const ScrollLimits& limits = {});

} // namespace kvc
