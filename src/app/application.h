#pragma once
#include <QApplication>

namespace kvc {

// The application object. An exception that escapes any event handler is dropped here, so a
// fault in one command never ends the program and never loses the pictures it holds.
class KvcApplication : public QApplication {
public:
    KvcApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Loads the toolkit's own texts in the program's language; false when they are not installed
// (the toolkit then speaks English).
bool InstallToolkitTranslations(QCoreApplication& app);

} // namespace kvc
