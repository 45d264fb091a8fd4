#include "language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kvc {
namespace {

// The language we have for one locale name ("en_GB.UTF-8", "zh_CN", "zh_Hant_HK"); empty for
// a language we do not have.
QString LanguageOf(const QString& locale) {
    const QString name = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
    const QString rest = name.section(QLatin1Char('_'), 1).toUpper();
    if (language == QLatin1String("en"))
        return QStringLiteral("en");
    if (language != QLatin1String("zh"))
        return QString();
    const bool simplified = rest == QLatin1String("CN") || rest == QLatin1String("SG") ||
                            rest.startsWith(QLatin1String("HANS"));
    return simplified ? QStringLiteral("zh_CN") : QStringLiteral("zh_TW");
}

} // namespace

LocaleVariables CurrentLocaleVariables() {
    return {qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"),
            qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG")};
}

QString ChooseLanguage(const QString& option, const LocaleVariables& locale) {
    if (!option.isEmpty())
        return option;
    // The locale in force: the first of LC_ALL, LC_MESSAGES and LANG that is set.
    QString inForce = locale.all;
    if (inForce.isEmpty())
        inForce = locale.messages;
    if (inForce.isEmpty())
        inForce = locale.lang;
    // LANGUAGE lists preferences, but counts only where a locale other than "C" is in force.
    const bool plainC =
        inForce.isEmpty() || inForce == QLatin1String("C") || inForce == QLatin1String("POSIX");
    if (!plainC)
        for (const QString& preference :
             locale.language.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            if (const QString ours = LanguageOf(preference); !ours.isEmpty())
                return ours;
    const QString ours = LanguageOf(inForce);
    return ours.isEmpty() ? QStringLiteral("zh_TW") : ours;
}

bool InstallTranslations(QCoreApplication& app, const QString& language,
                         const QString& programFolder) {
    bool complete = true;
    // What is named per language (the help pages) follows the default locale.
    QLocale::setDefault(QLocale(language));
    // The toolkit's own buttons and dialogs (Yes/No, the printer, file and colour dialogs) speak
    // the program's language too; English is the toolkit's own.
    if (language != QLatin1String("en")) {
        auto* toolkit = new QTranslator(&app);
        if (toolkit->load(QStringLiteral("qt_") + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            app.installTranslator(toolkit);
        else {
            delete toolkit;
            complete = false;
        }
    }
    if (language == QLatin1String("zh_TW"))
        return complete; // the program's own texts
    const QString file = QStringLiteral("korvelant_%1.qm").arg(language);
    const QDir program(programFolder);
    QString path = program.filePath(QStringLiteral("translations/") + file);
    if (!QFileInfo::exists(path))
        path = program.filePath(QStringLiteral("../share/korvelant-capture/translations/") + file);
    auto* ours = new QTranslator(&app);
    if (!ours->load(path)) {
        delete ours;
        return false;
    }
    app.installTranslator(ours);
    return complete;
}

} // namespace kvc
