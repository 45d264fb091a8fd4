#include "log_categories.h"

namespace kvc {

Q_LOGGING_CATEGORY(lcInput, "kvc.input", QtWarningMsg)
Q_LOGGING_CATEGORY(lcViewer, "kvc.viewer", QtWarningMsg)
Q_LOGGING_CATEGORY(lcScroll, "kvc.scroll", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCapture, "kvc.capture", QtWarningMsg)

} // namespace kvc
