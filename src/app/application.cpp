/*
 * Installs the chosen language's translations, and turns any exception thrown while an event is
 * delivered into an unhandled event, so the loop goes on.
 */
#include "application.h"
#include "language.h"

namespace kvc {

KvcApplication::KvcApplication(int& argc, char** argv, const QString& language)
    : QApplication(argc, argv) {
    InstallTranslations(*this, language, applicationDirPath());
}

bool InstallToolkitTranslations(QCoreApplication& app) {
    // Always asks for Traditional Chinese, whatever language the program itself speaks.
    return InstallTranslations(app, QStringLiteral("zh_TW"), app.applicationDirPath());
}

bool KvcApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        return false;
    }
}

} // namespace kvc
