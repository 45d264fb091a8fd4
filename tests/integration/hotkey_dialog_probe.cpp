// Shows the hotkey dialog on the display of DISPLAY with the real keyboard grab, and prints
// what its field shows when it closes, for a test that presses keys with XTest.
#include "panel/forms/hotkey_win.h"
#include "platform/platform.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    auto platform = kvc::platform::CreateNativePlatform();
    kvc::THotkeyWin dialog({0, 0}, platform->keyboardGrab.get());
    dialog.exec();
    std::printf("%s|%d|%d\n", qPrintable(dialog.KeyEdit->text()), dialog.hotkey().mask,
                dialog.hotkey().key);
    return 0;
}
