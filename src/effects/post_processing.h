#pragma once
// What every capture goes through once it is taken: its edge effects and its caption band, each
// as far as the settings ask, with the key colour its shape left outside. The panel and the
// overlays call this one object; the dialogs that ask for a caption or for the effects stay
// with the panel.

#include "base/capture_shape.h"
#include "base/settings/program_settings.h"
#include "platform/platform.h"

#include <QImage>

namespace kvc {

class CapturePostProcessing {
public:
    CapturePostProcessing(const TProgramSettings& settings, CaptureShapeState& shape,
                          platform::Shell& shell)
        : settings_(settings), shape_(shape), shell_(shell) {}

    // The colour outside the capture's shape, which the effects treat as transparent.
    void setKeyColour(QRgb key);
    // Shadow, torn edge (only where `tornEdge`) and watermark as set; `force` applies them even
    // when effects are off in the settings. A watermark that cannot be read is left out
    // silently: an overlay may hold the input, so no message could be answered.
    void applyEffects(QImage& picture, bool force, bool tornEdge = true) const;
    // The caption band with the text the user gave (none: nothing) and the information line;
    // `force` adds it even when captions are off in the settings.
    void applyCaption(QImage& picture, bool force) const;

private:
    const TProgramSettings& settings_;
    CaptureShapeState& shape_;
    platform::Shell& shell_;
};

} // namespace kvc
