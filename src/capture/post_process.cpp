/*
 * Applies the edge effects to a taken capture. Then, when captions are enabled and the capture
 * carries one, it adds the caption band with the computer and user names.
 */
#include "post_process.h"

#include "effects/post_processing.h"

namespace kvc {

void PostProcess(Capture& capture, const TProgramSettings& settings, platform::Shell& shell) {
    if (!capture.taken())
        return;
    ApplyEdgeEffects(capture.picture, settings, capture.keyColour, false, capture.tornEdge);
    if (settings.UseCaption && capture.caption)
        ApplyCaptionBand(capture.picture, settings, *capture.caption, shell.computerName(),
                         shell.userName());
}

} // namespace kvc
