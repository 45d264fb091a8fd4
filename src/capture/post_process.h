#pragma once
// The one pass every capture goes through once it is taken, whatever its command: the edge
// effects, then the caption band, each as far as the settings and the capture ask.

#include "capture.h"

#include "base/settings/program_settings.h"
#include "platform/platform.h"

namespace kvc {

void PostProcess(Capture& capture, const TProgramSettings& settings, platform::Shell& shell);

} // namespace kvc
