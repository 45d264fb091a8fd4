#include "application.h"

namespace kvc {

KvcApplication::KvcApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KvcApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        return false;
    }
}

} // namespace kvc
