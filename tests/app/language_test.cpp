// The program's languages: which one the desktop's locale picks, every text of the sources
// translated in each, and the main windows showing every label and button whole in each.
#include "app/language.h"

#include "capture/color_picker.h"
#include "editor/board/forms/shadow_settings.h"
#include "editor/board/forms/text_board.h"
#include "editor/board/forms/text_options_win.h"
#include "editor/forms/email_window.h"
#include "editor/forms/print_window.h"
#include "editor/forms/save_options_dialog.h"
#include "editor/forms/size_dialogs.h"
#include "editor/image_view.h"
#include "editor/main_win.h"
#include "editor/viewer/full_screen_preview.h"
#include "editor/viewer/my_full_preview.h"
#include "effects/forms/adjust_color.h"
#include "effects/forms/comment_settings.h"
#include "effects/forms/edge_settings.h"
#include "effects/forms/multiline_input.h"
#include "panel/file_template_win.h"
#include "panel/forms/help_about.h"
#include "panel/forms/hotkey_win.h"
#include "panel/forms/settings_win.h"
#include "panel/main_panel.h"
#include "platform/sim/sim_desktop.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace kvc;

namespace {

const QString kProgramFolder = QStringLiteral(KVC_PROGRAM_DIR);

// The source texts of a translation file, with their contexts, and whether each is finished.
struct Entry {
    QString context, source;
    // Stays false unless a translation element marks the text as done.
    bool finished = false;
};
// Streams the XML and keeps the last context name seen, so each source is tagged with the context
// it sits in. Each source element starts a fresh Entry, but the Entry is pushed only when a
// translation element follows, so a source with no translation is left out. A file that cannot be
// opened gives an empty list; for the lupdate output the size assertion catches this, and for the
// English file every text is then reported.
std::vector<Entry> ReadTs(const QString& path) {
    QFile file(path);
    std::vector<Entry> entries;
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source"))
            entry = {context, xml.readElementText(), false};
        else if (xml.name() == QLatin1String("translation")) {
            // For example, a translation with the "unfinished" type counts as not finished even
            // when it has text. A translation with no type but empty text also counts as not
            // finished.
            const bool unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
            entry.finished = !unfinished && !xml.readElementText().isEmpty();
            // The same Entry variable is reused, so it is pushed here as a copy of whatever the
            // last source filled in.
            entries.push_back(entry);
        }
    }
    return entries;
}

// The program's translation and the toolkit's for `language`, taken out again at the end.
class Speaking {
public:
    // Remembers the translators already installed and the default locale before installing, so the
    // destructor can undo exactly this language and the next case starts from the same state.
    explicit Speaking(const QString& language) {
        // Translators are found as children of the application. The destructor tells which ones
        // this object added by comparing against this list.
        before_ = QCoreApplication::instance()->findChildren<QTranslator*>();
        locale_ = QLocale();
        installed_ = InstallTranslations(*QCoreApplication::instance(), language, kProgramFolder);
    }
    // Removes and deletes every translator that was not there at construction, then restores the
    // saved default locale. Because of this, looping over languages never leaves two languages
    // installed at once.
    ~Speaking() {
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>())
            if (!before_.contains(t)) {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
        QLocale::setDefault(locale_);
    }
    // The result of InstallTranslations, which the tests assert, so a missing translation file
    // fails the test.
    bool installed() const { return installed_; }

private:
    QList<QTranslator*> before_;
    QLocale locale_;
    bool installed_ = false;
};

// The texts of `window` that do not fit where they are shown: labels on one line narrower
// than their text, buttons and boxes narrower than their text and indicator.
std::string ClippedTexts(QWidget* window) {
    // One line per clipped text, giving the text, needed and available pixels, and the class name.
    QStringList clipped;
    // Takes all descendants, not only direct children, so widgets inside group boxes are measured
    // as well.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Widgets hidden within the window, or given no width by their layout, are skipped.
        if (!w->isVisibleTo(window) || w->width() <= 0)
            continue;
        QString text;
        int room = 0, need = 0;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Wrapping labels reflow, and rich text (any '<') is not measured by plain font
            // metrics, so both are left out.
            if (label->wordWrap() || label->text().contains(QLatin1Char('<')))
                continue;
            text = label->text();
            // contentsRect leaves out the frame and margins, so only the space text can actually
            // use counts.
            room = label->contentsRect().width();
            // TextShowMnemonic keeps a shortcut's '&' from being counted as a character.
            need = label->fontMetrics().size(Qt::TextShowMnemonic, text).width();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A tool button that shows only its icon keeps its text for the tip.
            if (auto* tool = qobject_cast<QToolButton*>(w);
                tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
                continue;
            text = button->text();
            const QSize textSize = button->fontMetrics().size(Qt::TextShowMnemonic, text);
            // An icon adds its width plus 4 pixels of spacing, so a 16-pixel icon adds 20.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            int indicator = 0;
            // Check boxes and radio buttons add the style's indicator width and label spacing. For
            // example, a 13-pixel indicator with 4 pixels of spacing adds 17.
            if (qobject_cast<QCheckBox*>(w))
                indicator = w->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                            w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
            if (qobject_cast<QRadioButton*>(w))
                indicator = w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                            w->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
            // The whole button width is used as room; no frame or margin is taken off.
            room = button->width();
            // A button with its icon above the caption needs only the wider of the two.
            const bool iconAbove = qobject_cast<QPushButton*>(w) == nullptr && icon > 0 &&
                                   button->height() > textSize.height() + icon;
            // Side by side, text 90 wide plus an icon of 20 needs 110. Stacked, it needs max(90,
            // 20) = 90. The indicator is added in either case.
            need = (iconAbove ? std::max(textSize.width(), icon) : textSize.width() + icon) +
                   indicator;
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            text = box->title();
            room = box->width();
            // A group box title is allowed 16 extra pixels for the frame it sits in.
            need = box->fontMetrics().size(Qt::TextShowMnemonic, text).width() + 16;
        }
        // Widgets that are not labels, buttons or group boxes keep an empty text, so they are
        // never reported.
        if (!text.isEmpty() && need > room)
            clipped << QStringLiteral("%1 (%2 > %3, %4)")
                           .arg(text)
                           .arg(need)
                           .arg(room)
                           .arg(w->metaObject()->className());
    }
    // Empty when nothing is clipped. The tests compare against "", so a failure prints every
    // clipped text.
    return clipped.join(QLatin1Char('\n')).toStdString();
}

// Controls of `window` that lie over one another: a button, a field or a list box covering
// another one beside it.
std::string OverlappingControls(QWidget* window) {
    // Only direct children of the window are taken, because geometry is relative to the parent.
    // Comparing siblings keeps all rectangles in the same coordinates.
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window) && w->parentWidget() == window &&
            (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
             qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w)))
            controls << w;
    QStringList over;
    // Compares each pair once. QRect::intersects is false for rectangles that only touch at an
    // edge.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                over << QStringLiteral("%1 over %2")
                            .arg(controls[i]->objectName(), controls[j]->objectName());
    return over.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(Language, TheDesktopsLocaleOrTheOptionPicksOneWeHave) {
    // Going by these cases, a locale the program has no language for, an empty one, or C all give
    // zh_TW. zh_SG is taken as zh_CN, and zh_HK as zh_TW.
    struct Case {
        const char* option;
        LocaleVariables locale; // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        const char* chosen;
    } cases[] = {
        {"", {"", "", "", "en_US.UTF-8"}, "en"},
        {"", {"", "", "", "en_GB"}, "en"},
        {"", {"", "", "", "zh_CN.UTF-8"}, "zh_CN"},
        {"", {"", "", "", "zh_SG"}, "zh_CN"},
        {"", {"", "", "", "zh_TW.UTF-8"}, "zh_TW"},
        {"", {"", "", "", "zh_HK.UTF-8"}, "zh_TW"},
        {"", {"", "", "", "fr_FR.UTF-8"}, "zh_TW"},
        {"", {"", "", "", ""}, "zh_TW"},
        {"", {"", "", "", "C.UTF-8"}, "zh_TW"},
        // LC_ALL before LC_MESSAGES before LANG.
        {"", {"", "zh_CN.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8"}, "zh_CN"},
        {"", {"", "", "en_US.UTF-8", "zh_CN.UTF-8"}, "en"},
        // LANGUAGE lists preferences, the first we have wins, unless the locale is C.
        {"", {"fr:en:zh_CN", "", "", "fr_FR.UTF-8"}, "en"},
        {"", {"zh_CN:en", "", "", "en_US.UTF-8"}, "zh_CN"},
        {"", {"en", "", "", "C"}, "zh_TW"},
        {"", {"de:fr", "", "", "en_US.UTF-8"}, "en"},
        // The option wins over all of it.
        {"zh_CN", {"en", "en_US.UTF-8", "", ""}, "zh_CN"},
        {"zh_TW", {"", "", "", "en_US.UTF-8"}, "zh_TW"},
    };
    // The message prints the option and all four variables, so a failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseLanguage(c.option, c.locale), c.chosen)
            << c.option << " " << c.locale.language.toStdString() << " "
            << c.locale.all.toStdString() << " " << c.locale.messages.toStdString() << " "
            << c.locale.lang.toStdString();
}

// Every text in the sources has its English and its Simplified Chinese, checked against the
// texts lupdate finds in the sources now (a new text without its English fails here).
TEST(Language, EveryTextOfTheSourcesIsTranslated) {
    // lupdate writes its list of the sources' texts into this temporary folder, which is removed
    // at the end of the test.
    QTemporaryDir dir;
    const QString sources = dir.filePath("sources.ts");
    // QProcess::execute returns the exit code, or a negative value when lupdate cannot start or
    // crashes, so anything but 0 stops the test.
    ASSERT_EQ(QProcess::execute(QStringLiteral(KVC_LUPDATE),
                                {"-silent", "-locations", "none", "-no-obsolete",
                                 QStringLiteral(KVC_SOURCE_DIR) + "/src", "-ts", sources}),
              0);
    const std::vector<Entry> texts = ReadTs(sources);
    // More than 400 texts are expected, so an empty or failed extraction cannot pass by finding
    // nothing to check.
    ASSERT_GT(texts.size(), 400u);
    // English is checked against the .ts source file, including its finished flag. Simplified
    // Chinese is checked through the compiled .qm in the program folder.
    std::map<std::pair<QString, QString>, bool> english;
    for (const Entry& e : ReadTs(QStringLiteral(KVC_SOURCE_DIR) + "/translations/korvelant_en.ts"))
        english[{e.context, e.source}] = e.finished;
    QTranslator simplified;
    ASSERT_TRUE(simplified.load(kProgramFolder + "/translations/korvelant_zh_CN.qm"));
    QStringList untranslated;
    for (const Entry& e : texts) {
        const auto found = english.find({e.context, e.source});
        // A text is reported when it is missing from the English file, or present there but
        // unfinished or empty.
        if (found == english.end() || !found->second)
            untranslated << "en: " + e.context + " " + e.source;
        // QTranslator::translate gives an empty string when it holds no translation for the
        // context and source.
        if (simplified.translate(e.context.toUtf8(), e.source.toUtf8()).isEmpty())
            untranslated << "zh_CN: " + e.context + " " + e.source;
    }
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join('\n').toStdString();
}

// The panel, the settings window and the editor in each language: their own words, and every
// label, button and box shows its whole text.
TEST(Language, TheMainWindowsSpeakEachLanguageWithNoClippedText) {
    // The expected settings title shows that each language's translation is really in use, not
    // only that nothing is clipped.
    struct Case {
        const char* language;
        const char* settingsTitle;
    } cases[] = {{"en", "Settings"}, {"zh_CN", "设置"}, {"zh_TW", "設定"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Built inside the loop, so its destructor removes this language before the next case
        // installs its own.
        Speaking speaking(c.language);
        ASSERT_TRUE(speaking.installed());
        QTemporaryDir dir;
        // A simulated desktop with one 1920×1080 monitor supplies the platform that every window
        // here is given.
        platform::sim::SimDesktop desktop;
        desktop.monitors = {QRect(0, 0, 1920, 1080)};
        std::unique_ptr<platform::Platform> platform = desktop.createPlatform("language-test");
        StartOptions options;
        // Program and config folders lie under the temporary folder, so each language starts from
        // a fresh setup.
        options.programFolder = dir.path() + "/program";
        options.userConfigHome = dir.path() + "/config";
        {
            // The panel lives in its own block and is destroyed before the settings window is
            // built.
            TMainPanel panel(*platform, options);
            // Shown so its layout gives the widgets real sizes before they are measured.
            panel.ShowPanel();
            EXPECT_EQ(ClippedTexts(&panel), "");
        }
        // One settings object is shared by the settings window, the editor and the dialogs below.
        TProgramSettings settings(96);
        SettingsWinHost host(settings, *platform);
        {
            TSettingsWin win(host, false);
            win.show();
            EXPECT_EQ(win.windowTitle(), QString::fromUtf8(c.settingsTitle));
            EXPECT_EQ(ClippedTexts(&win), "");
        }
        EditorContext context{settings, *platform, QRect(0, 0, 1920, 1080)};
        TMainWin editor(context);
        editor.show();
        EXPECT_EQ(ClippedTexts(&editor), "");

        // The dialogs of the editor and of the effects.
        const QImage picture(320, 200, QImage::Format_RGB32);
        QPrinter printer;
        // Declared after speaking, so every dialog is destroyed before the translators are
        // removed.
        std::vector<std::unique_ptr<QWidget>> dialogs;
        dialogs.push_back(std::make_unique<TPrintWindow>(settings, picture, 96, 96, printer));
        dialogs.push_back(
            std::make_unique<TEmailWindow>(settings, picture, 96, dir.path(), *platform->shell));
        dialogs.push_back(std::make_unique<TSaveOptionsDialog>(".jpg", imaging::SaveOptions{},
                                                               nullptr, picture, 1000));
        dialogs.push_back(std::make_unique<TEdgeSettings>(settings, dir.path(), false));
        dialogs.push_back(std::make_unique<TCommentSettings>(settings, "computer", "user", true));
        // One colour dialog is built for each adjustment kind, and each is checked on its own.
        for (Adjustment kind :
             {Adjustment::BCG, Adjustment::HSL, Adjustment::RGB, Adjustment::SharpenBlur})
            dialogs.push_back(std::make_unique<TAdjustColor>(kind, picture, QImage(), QRect(),
                                                             Qt::white, settings));
        TTextBoardSettings boardSettings;
        dialogs.push_back(std::make_unique<board::TTextBoard>(picture, boardSettings, false));
        dialogs.push_back(std::make_unique<board::TShadowSettings>(ShadowParams{}));
        dialogs.push_back(std::make_unique<board::TTextOptionsWin>());
        TImageView view;
        dialogs.push_back(std::make_unique<TResizeImage>(view));
        dialogs.push_back(std::make_unique<TSelectionSize>(view, settings));
        // Four canvas dialogs: both modes, each without and with a callback that returns no
        // colour.
        for (auto mode : {TExpandCanvas::Mode::Expand, TExpandCanvas::Mode::CanvasSize}) {
            dialogs.push_back(std::make_unique<TExpandCanvas>(view, settings, mode));
            dialogs.push_back(std::make_unique<TExpandCanvas>(
                view, settings, mode, [] { return std::optional<QRgb>(); }));
        }
        dialogs.push_back(std::make_unique<TMyMultilineInput>());
        dialogs.push_back(
            std::make_unique<TColorPickerShow>(qRgb(1, 2, 3), QRect(0, 0, 1920, 1080)));
        dialogs.push_back(std::make_unique<TAboutWindow>([] {}));
        dialogs.push_back(std::make_unique<TTipOfDay>(settings, kProgramFolder, 1080, nullptr));
        dialogs.push_back(std::make_unique<THotkeyWin>(Hotkey{}, nullptr));
        dialogs.push_back(std::make_unique<TFileTemplateWin>(QStringLiteral("shot#\r\n")));
        dialogs.push_back(std::make_unique<TMyFullPreview>(
            ComparisonInput{picture, picture, 100, {}, 1000, 900}, QRect(0, 0, 1920, 1080)));
        // Each dialog is shown first so its layout sets sizes. Only the canvas dialogs are also
        // checked for overlapping controls.
        for (const auto& dialog : dialogs) {
            dialog->show();
            EXPECT_EQ(ClippedTexts(dialog.get()), "") << dialog->metaObject()->className();
            if (qobject_cast<TExpandCanvas*>(dialog.get())) {
                EXPECT_EQ(OverlappingControls(dialog.get()), "");
            }
        }
    }
}

// The help window's page and the help document exist in each language, and the window takes
// the one of the language the program speaks.
TEST(Language, TheHelpExistsInEachLanguage) {
    struct Case {
        const char* language;
        const char* tips;
        const char* document;
        const char* word; // a word the document has in that language
    } cases[] = {{"zh_TW", "Tips.db", "help/index.html", "擷取"},
                 {"zh_CN", "Tips_zh_CN.db", "help/zh_CN/index.html", "截取"},
                 {"en", "Tips_en.db", "help/en/index.html", "Capturing"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Speaking speaking(c.language);
        // Per these cases, zh_TW keeps the base name, while zh_CN and en get a suffix or a
        // subfolder.
        EXPECT_EQ(LocalHelpName("Tips.db"), c.tips);
        EXPECT_EQ(LocalHelpName("help/index.html"), c.document);
        // QFile::size is 0 for a missing file, so this also checks that the tips file exists.
        EXPECT_GT(QFile(kProgramFolder + "/" + c.tips).size(), 1000);
        QFile document(kProgramFolder + "/" + c.document);
        ASSERT_TRUE(document.open(QIODevice::ReadOnly));
        // A word of that language in the document shows it is the right translation, not merely
        // some file.
        EXPECT_TRUE(QString::fromUtf8(document.readAll()).contains(QString::fromUtf8(c.word)));
    }
}
