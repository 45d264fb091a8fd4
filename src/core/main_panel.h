#pragma once
// The capture panel: the program's main window. It owns the settings of the run and runs the
// start-up sequence when it is created. The toolbar, menus and tray come with the capture
// commands; until then the panel is a plain floating strip with the program's title.

#include "program_settings.h"
#include "settings_store.h"

#include "platform/platform.h"

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace kvc {

struct StartOptions {
    QStringList arguments; // the command line after the program name
    QString configDirOverride;
    QString programFolder;  // folder of the executable
    QString userConfigHome; // per-user configuration folder
};

inline const QString kActivationText = QStringLiteral("Show Me");
inline const QString kProgramTitle = QStringLiteral("Korvelant Capture");
constexpr int kPanelHeight = 52;

// True when the command line asks for a silent start: its first argument, in any letter case.
bool IsSilentStartArgument(const QStringList& arguments);

class TMainPanel : public QWidget {
    Q_OBJECT
public:
    TMainPanel(platform::Platform& platform, StartOptions options);
    ~TMainPanel() override;

    TProgramSettings& settings() { return settings_; }
    const SettingsFolders& folders() const { return folders_; }
    bool initialized() const { return Initialized; }
    bool busy() const { return Busy; }
    bool startedSilently() const { return silentStart_; }

    // A request from a second start. Only "Show Me" does anything, and only once the panel
    // has finished starting and is hidden.
    void HandleActivation(const QString& text);

    // Shows the hidden panel, or hides the visible one to the tray.
    void TrayToggle();
    void ShowPanel();

    // Records the panel position into the settings and writes the settings file.
    bool SaveSettings();
    // The session is ending: save now; the close that follows does not save again.
    void SessionEndSave();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void PlacePanel();
    void StartSilently();
    void StartUpTimerTimer();
    void FormDestroy();

    platform::Platform& platform_;
    StartOptions options_;
    SettingsFolders folders_;
    TProgramSettings settings_;
    int WindowsVersion = -1;
    int PanelWidth = 320;
    bool Initialized = false;
    bool Busy = false;
    bool destroyed_ = false;
    QDateTime LastSessionSave;
    QTimer StartUpTimer;
    bool startUpTimerDone_ = false;
    bool silentStart_ = false;
};

} // namespace kvc
