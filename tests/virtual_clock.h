#pragma once
// A clock whose time moves only by its own waits: a wait takes no time and lets the events due
// meanwhile run, and what the code measures by the clock comes out as it would in the program.

#include "capture/scroll_target.h"

#include <QCoreApplication>

#include <memory>

namespace kvc::testing_support {

inline SettleClock VirtualClock() {
    auto now = std::make_shared<qint64>(0);
    return {[now] { return *now; },
            [now](int ms) {
                *now += ms;
                QCoreApplication::processEvents();
            }};
}

} // namespace kvc::testing_support
