#pragma once
// What every capture goes through once it is taken: its edge effects and its caption band, each
// as far as the settings ask. The dialogs that ask for a caption or for the effects are not
// here: these only render what was chosen.

#include "base/settings/program_settings.h"

#include <QImage>
#include <QString>

namespace kvc {

// Shadow, torn edge (only where `tornEdge`) and watermark as set; `keyColour` fills the outside
// of the capture's shape, which the effects treat as transparent. `force` applies them even when
// effects are off in the settings. A watermark that cannot be read is left out silently: an
// overlay may hold the input, so no message could be answered.
void ApplyEdgeEffects(QImage& picture, const TProgramSettings& settings, QRgb keyColour, bool force,
                      bool tornEdge = true);

// The caption band with `caption` (possibly empty: the band may still carry the information
// line) and the information line the settings ask for.
void ApplyCaptionBand(QImage& picture, const TProgramSettings& settings, const QString& caption,
                      const QString& computerName, const QString& userName);

} // namespace kvc
