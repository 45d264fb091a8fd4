#include "application.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace kvc {

KvcApplication::KvcApplication(int& argc, char** argv) : QApplication(argc, argv) {
    InstallToolkitTranslations(*this);
}

bool InstallToolkitTranslations(QCoreApplication& app) {
    // The program speaks Traditional Chinese; the toolkit's own buttons and dialogs (Yes/No,
    // the printer, file and colour dialogs) must too.
    auto* toolkit = new QTranslator(&app);
    if (!toolkit->load(QStringLiteral("qt_zh_TW"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete toolkit;
        return false;
    }
    app.installTranslator(toolkit);
    return true;
}

bool KvcApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        return false;
    }
}

} // namespace kvc
