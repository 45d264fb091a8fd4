/*
 * Builds the program's main panel, a frameless, always-on-top tool strip that loads the settings
 * when created and saves its position when destroyed. The constructor sets up the layout and the
 * start-up timer before FormCreate loads the settings, places the panel and may start silently. A
 * silent start shows the panel transparent and one pixel wide; StartUpTimerTimer, or ShowPanel if
 * it comes first, then restores the opacity and width, and startUpTimerDone_ keeps the timer's
 * work from running twice. SessionEndSave records its time so that FormDestroy skips a second save
 * within 30 seconds of it.
 */
#include "main_panel.h"

#include "system_helpers.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace kvc {

bool IsSilentStartArgument(const QStringList& arguments) {
    return !arguments.isEmpty() && arguments.first().toUpper() == QLatin1String("-SILENT");
}

TMainPanel::TMainPanel(platform::Platform& platform, StartOptions options)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      platform_(platform), options_(std::move(options)), settings_(platform.desktop->screenDpi()) {
    setObjectName(QStringLiteral("KorvelantScreenCapturePanel"));
    setWindowTitle(kProgramTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    auto* title = new QLabel(kProgramTitle, this);
    title->setObjectName(QStringLiteral("TitleImage"));
    layout->addWidget(title);
    StartUpTimer.setSingleShot(true);
    StartUpTimer.setInterval(30);
    connect(&StartUpTimer, &QTimer::timeout, this, &TMainPanel::StartUpTimerTimer);
    FormCreate();
}

TMainPanel::~TMainPanel() {
    FormDestroy();
}

void TMainPanel::FormCreate() {
    // Every step runs even when one before it failed; the panel must always come up.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    Initialized = false;
    Busy = false;
    step([&] { WindowsVersion = GetWindowsVersionCode(); });
    step([&] {
        folders_ = ChooseSettingsFolder(options_.programFolder, options_.userConfigHome,
                                        options_.configDirOverride);
        settings_ =
            LoadSettings(folders_, platform_.desktop->screenDpi(), IsOldWindows(WindowsVersion));
    });
    step([&] {
        // Destinations run from 0 to 4; any other value read from the file falls back to 0.
        if (settings_.CaptureDestination < 0 || settings_.CaptureDestination > 4)
            settings_.CaptureDestination = 0;
    });
    step([&] { PlacePanel(); });
    step([&] {
        if (settings_.MinimizeAtStartUp || IsSilentStartArgument(options_.arguments))
            StartSilently();
    });
    Initialized = true;
}

void TMainPanel::PlacePanel() {
    setFixedSize(PanelWidth, kPanelHeight);
    const QRect desk = platform_.desktop->virtualDesktop();
    QPoint at(settings_.LastMainX, settings_.LastMainY);
    // When the saved position would put any part of the panel outside the virtual desktop, the
    // panel is centred horizontally on the first monitor (the whole desktop when there is none),
    // 40 pixels below its top.
    if (!desk.contains(QRect(at, size()))) {
        const QRect primary = platform_.desktop->monitors().value(0, desk);
        at = QPoint(primary.center().x() - width() / 2, primary.top() + 40);
    }
    move(at);
}

void TMainPanel::StartSilently() {
    silentStart_ = true;
    // Shown zero wide and fully transparent, then hidden 30 ms later: the window exists and
    // is mapped once, so later shows place it without flicker.
    setWindowOpacity(0.0);
    setFixedWidth(1);
    show();
    StartUpTimer.start();
}

void TMainPanel::StartUpTimerTimer() {
    if (startUpTimerDone_)
        return;
    startUpTimerDone_ = true;
    StartUpTimer.stop();
    if (isVisible())
        hide();
    setWindowOpacity(1.0);
    setFixedWidth(PanelWidth);
}

void TMainPanel::HandleActivation(const QString& text) {
    if (!Initialized)
        return;
    // The text ends at its first NUL, as a C string would.
    const QString request =
        text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
    if (request == kActivationText && !isVisible())
        TrayToggle();
}

void TMainPanel::TrayToggle() {
    if (Busy) {
        activateWindow();
        return;
    }
    if (isVisible())
        hide();
    else
        ShowPanel();
}

void TMainPanel::ShowPanel() {
    StartUpTimer.stop();
    startUpTimerDone_ = true;
    setWindowOpacity(1.0);
    setFixedWidth(PanelWidth);
    show();
    raise();
    activateWindow();
}

bool TMainPanel::SaveSettings() {
    // The normal geometry is preferred so that a minimised or maximised state is not saved as the
    // position; the plain geometry stands in when it is invalid.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    const QRect desk = platform_.desktop->virtualDesktop();
    settings_.LastDeskWidth = desk.width();
    settings_.LastDeskHeight = desk.height();
    settings_.LastMainX = normal.left();
    settings_.LastMainY = normal.top();
    return kvc::SaveSettings(settings_, folders_);
}

void TMainPanel::SessionEndSave() {
    SaveSettings();
    LastSessionSave = QDateTime::currentDateTime();
}

void TMainPanel::closeEvent(QCloseEvent* event) {
    hide();
    event->accept();
    Q_EMIT closed();
}

void TMainPanel::FormDestroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    try {
        const bool savedRecently =
            LastSessionSave.isValid() &&
            std::abs(LastSessionSave.secsTo(QDateTime::currentDateTime())) <= 30;
        if (!savedRecently)
            SaveSettings();
    } catch (...) {
    }
}

} // namespace kvc
