#pragma once
// The program's diagnostic messages, off unless switched on through the toolkit's logging
// rules, for example QT_LOGGING_RULES="kvc.input.debug=true":
//   kvc.input        every input event an overlay receives (the real-program tests switch it
//                    on to show what arrived when a capture goes wrong)
//   kvc.viewer       "first frame" when the viewer's first picture reached the screen (the
//                    opening benchmark waits for it)
//   kvc.scroll       the cost of a scrolling capture: steps, settle waits, total (the
//                    scrolling benchmark reads it)
//   kvc.capture      a step that failed and was left out or worked around (an effect that
//                    could not be rendered, a delivery interrupted, a command or dialog that
//                    ended on an error); warnings are on by default

#include <QLoggingCategory>

namespace kvc {

Q_DECLARE_LOGGING_CATEGORY(lcInput)
Q_DECLARE_LOGGING_CATEGORY(lcViewer)
Q_DECLARE_LOGGING_CATEGORY(lcScroll)
Q_DECLARE_LOGGING_CATEGORY(lcCapture)

// Logs the error being handled (called inside a catch block) under kvc.capture, with the step
// that swallowed it so that the program goes on.
void LogLeftOut(const char* step);

} // namespace kvc
