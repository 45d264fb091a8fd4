#pragma once
// The help window (the illustrated help page "Tips.db" and a link to the full help document)
// and the about box, both from the capture panel's menus.

#include "base/settings/program_settings.h"

#include <QDialog>
#include <QLocale>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace kvc {

// Where a help file lies: beside the program (a build), else in the installed data folder.
QString HelpFilePath(const QString& programFolder, const QString& name);
// The name of a help file ("Tips.db", "help/index.html") in the language the program speaks,
// which its start set as the default locale.
QString LocalHelpName(const QString& name, const QLocale& locale = QLocale());

class TTipOfDay : public QDialog {
    Q_OBJECT
public:
    // `openDocument` opens the full help document with the desktop's program for it.
    TTipOfDay(TProgramSettings& settings, const QString& programFolder, int screenHeight,
              std::function<void(const QString& path)> openDocument, QWidget* parent = nullptr);
    // Loads the help page and scrolls to where it was left; false (after the error box) when
    // "Tips.db" is missing.
    bool LoadPage();

    QScrollArea* ImageEnView1 = nullptr;
    QPushButton* BntDoc = nullptr;
    QPushButton* BntCancel = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TProgramSettings& settings_;
    QString programFolder_;
    QLabel* page_ = nullptr;
    QPoint dragFrom_;
    int dragStartY_ = 0;
    bool dragging_ = false;
};

class TAboutWindow : public QDialog {
    Q_OBJECT
public:
    TAboutWindow(std::function<void()> openHomePage, QWidget* parent = nullptr);
    QLabel* VersionLabel = nullptr;
};

// The help window and the about box as the menus open them: centred on `centreOn` (a monitor),
// waiting until the user closes them. `openDocument` and `openHomePage` hand a file or the home
// page to the desktop.
void ShowHelpWindow(TProgramSettings& settings, const QString& programFolder, int screenHeight,
                    const std::function<void(const QString& path)>& openDocument,
                    const QRect& centreOn, QWidget* owner);
void ShowAboutBox(const std::function<void()>& openHomePage, const QRect& centreOn, QWidget* owner);

} // namespace kvc
