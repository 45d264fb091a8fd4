#pragma once
#include <QApplication>

namespace kvc {

// The application object. An exception that escapes any event handler is dropped here, so a
// fault in one command never ends the program and never loses the pictures it holds.
class KvcApplication : public QApplication {
public:
    // Speaks `language` (one of kLanguages).
    KvcApplication(int& argc, char** argv, const QString& language);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Loads the toolkit's own texts in the program's own language, Traditional Chinese; false when
// they are not installed (the toolkit then speaks English).
bool InstallToolkitTranslations(QCoreApplication& app);

} // namespace kvc
