/*
 * Applies a capture's edge effects or its caption band in place. Each converts the picture to
 * 32-bit RGB, renders the result, and assigns it back. When rendering throws, a warning is logged
 * and the picture is left as it was.
 */
#include "post_processing.h"

#include "caption.h"
#include "edge_effects.h"

#include "base/log_categories.h"

#include <QDateTime>

namespace kvc {

void ApplyEdgeEffects(QImage& picture, const TProgramSettings& settings, QRgb keyColour, bool force,
                      bool tornEdge) {
    // Unless forced, the settings' main effects switch decides whether anything happens at all.
    if (!force && !settings.UseEffects)
        return;
    const bool torn = tornEdge && settings.UseTornEdge;
    // With no effect switched on, the picture is returned untouched, and it is not converted
    // either.
    if (!settings.UseDropShadow && !torn && !settings.UseWatermark)
        return;
    EdgeEffectOptions options = EdgeEffectOptionsOf(settings, keyColour);
    if (!torn) {
        // A shape of its own (a freehand capture) keeps its outline: no torn edge cut into it.
        options.tornSides = 0;
        options.tornSize = 0;
    }
    try {
        // The picture is replaced only once rendering returns, so a throw leaves the original in
        // place.
        picture = RenderEdgeEffects(picture.convertToFormat(QImage::Format_RGB32), options);
    } catch (const std::exception& e) {
        qCWarning(lcCapture) << "edge effects left out:" << e.what();
    }
}

void ApplyCaptionBand(QImage& picture, const TProgramSettings& settings, const QString& caption,
                      const QString& computerName, const QString& userName) {
    try {
        // The information line takes the current time at each call.
        const QString info = CaptionInfoLine(settings.CaptionComputerName, settings.CaptionUsername,
                                             settings.CaptionDateTime, computerName, userName,
                                             QDateTime::currentDateTime());
        picture = RenderCaptionBand(picture.convertToFormat(QImage::Format_RGB32), info, caption,
                                    CaptionStyleOf(settings));
    } catch (const std::exception& e) {
        qCWarning(lcCapture) << "caption band left out:" << e.what();
    }
}

} // namespace kvc
