#pragma once
// The language the program speaks: one of those it has ("zh_TW", its own; "zh_CN"; "en"),
// chosen by --lang, else by the desktop's locale variables as gettext reads them, else
// Traditional Chinese. The settings file knows nothing of it.

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace kvc {

inline const QStringList kLanguages = {QStringLiteral("zh_TW"), QStringLiteral("zh_CN"),
                                       QStringLiteral("en")};

// The locale variables that decide, as the environment has them.
struct LocaleVariables {
    QString language; // LANGUAGE: a colon-separated list of preferences
    QString all;      // LC_ALL
    QString messages; // LC_MESSAGES
    QString lang;     // LANG
};
LocaleVariables CurrentLocaleVariables();

// `option` is --lang's value (empty when not given), already checked against kLanguages.
QString ChooseLanguage(const QString& option, const LocaleVariables& locale);

// Installs the program's translation and the toolkit's own for `language` in `app`; the
// program's are looked for in `programFolder`/translations, then in the installed data
// folder. False when a file that should be there is missing (the program then speaks its own
// Traditional Chinese).
bool InstallTranslations(QCoreApplication& app, const QString& language,
                         const QString& programFolder);

} // namespace kvc
