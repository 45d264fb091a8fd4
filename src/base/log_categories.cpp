/*
 * Defines four logging categories, each with warnings enabled by default, and logs the exception
 * currently being handled.
 */
#include "log_categories.h"

#include <exception>

namespace kvc {

Q_LOGGING_CATEGORY(lcInput, "kvc.input", QtWarningMsg)
Q_LOGGING_CATEGORY(lcViewer, "kvc.viewer", QtWarningMsg)
Q_LOGGING_CATEGORY(lcScroll, "kvc.scroll", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCapture, "kvc.capture", QtWarningMsg)

void LogLeftOut(const char* step) {
    // Rethrows the active exception so that its type can be tested.
    try {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcCapture) << step << e.what();
    } catch (...) {
        qCWarning(lcCapture) << step;
    }
}

} // namespace kvc
