/*
 * Editor and message only when an editor exists and no message is up yet.
 */
#include "busy.h"

namespace kvc {

BusyResponse BusyRule(bool hasCaptureEditor, bool busyMessageShown) {
    return hasCaptureEditor && !busyMessageShown ? BusyResponse::ShowEditorWithMessage
                                                 : BusyResponse::Ignore;
}

} // namespace kvc
