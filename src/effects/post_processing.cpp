#include "post_processing.h"

#include "caption.h"
#include "edge_effects.h"

#include <QDateTime>

namespace kvc {

void CapturePostProcessing::setKeyColour(QRgb key) {
    shape_.CaptureKeyColor = RgbToColor(key);
}

void CapturePostProcessing::applyEffects(QImage& picture, bool force, bool tornEdge) const {
    if (!force && !settings_.UseEffects)
        return;
    const bool torn = tornEdge && settings_.UseTornEdge;
    if (!settings_.UseDropShadow && !torn && !settings_.UseWatermark)
        return;
    EdgeEffectOptions options = EdgeEffectOptionsOf(settings_, ColorToRgb(shape_.CaptureKeyColor));
    if (!torn) {
        // A shape of its own (a freehand capture) keeps its outline: no torn edge cut into it.
        options.tornSides = 0;
        options.tornSize = 0;
    }
    try {
        picture = RenderEdgeEffects(picture.convertToFormat(QImage::Format_RGB32), options);
    } catch (...) {
    }
}

void CapturePostProcessing::applyCaption(QImage& picture, bool force) const {
    if (!(settings_.UseCaption || force) || shape_.CaptionText.isEmpty())
        return;
    // "~": the box was confirmed empty; the band may still carry the information line.
    if (shape_.CaptionText == QLatin1String("~"))
        shape_.CaptionText.clear();
    try {
        const QString info = CaptionInfoLine(
            settings_.CaptionComputerName, settings_.CaptionUsername, settings_.CaptionDateTime,
            shell_.computerName(), shell_.userName(), QDateTime::currentDateTime());
        picture = RenderCaptionBand(picture.convertToFormat(QImage::Format_RGB32), info,
                                    shape_.CaptionText, CaptionStyleOf(settings_));
    } catch (...) {
    }
}

} // namespace kvc
