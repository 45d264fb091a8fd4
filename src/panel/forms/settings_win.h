#pragma once
// The settings window: every program-wide option on one page. It reads the settings when
// shown, checks and stores everything only when confirmed, and gives the hotkeys back to the
// system when it closes.

#include "base/settings/program_settings.h"
#include "panel/hotkey_rules.h"
#include "panel/settings_host.h"
#include "platform/platform.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace kvc {

class TSettingsWin : public QDialog {
    Q_OBJECT
public:
    TSettingsWin(SettingsWinHost& host, bool focusOutputFolder, QWidget* parent = nullptr);

    // Steps of the controls, also driven by the tests.
    void BntOKClick();
    void KeySClick(int n); // opens the hotkey dialog for hotkey n
    void BntTemplateListClick();
    void BntOutputFolderClick();
    void FilenameHelpClick();
    const std::array<Hotkey, kHotkeyCount>& hotkeyCopies() const { return hotkeys_; }

    QCheckBox *RunWhenWinStarts = nullptr, *ChkMinimizeAtStartUp = nullptr,
              *ChkDisplayMouseCursor = nullptr, *ChkIncludeMagnifier = nullptr,
              *ChkIncludePicker = nullptr, *ChkAudioNotification = nullptr,
              *AutoOutputOpen = nullptr, *ChkSmooth = nullptr, *AutoCloseEditor = nullptr;
    QSpinBox *DelayBeforeCapture = nullptr, *SNEdit = nullptr;
    QComboBox *CloseButtonList = nullptr, *DropToFullScreenViewer = nullptr, *DPIList = nullptr,
              *DPIValue = nullptr, *FilenameTemplate = nullptr, *OutputFormat = nullptr,
              *GifQualityList = nullptr, *JpegQualityList = nullptr, *PngQualityList = nullptr,
              *MagnifierRatio = nullptr, *MagnifierSize = nullptr, *MagnifierShape = nullptr,
              *MouseWheelZoomList = nullptr;
    QLineEdit* OutputFolder = nullptr;
    QLabel *SNLabel = nullptr, *Label15 = nullptr;
    std::array<QLabel*, kHotkeyCount> KeyS{};
    QToolButton *FilenameHelp = nullptr, *BntTemplateList = nullptr, *BntOutputFolder = nullptr,
                *EditorBackgroundColor = nullptr;
    QPushButton *SNReset = nullptr, *BntOK = nullptr, *BntCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildUi();
    QWidget* BuildCaptureGroup();
    QWidget* BuildHotkeyGroup();
    static QString DesktopShortcutsNote();
    QWidget* BuildDpiGroup();
    QWidget* BuildFileNameGroup();
    QWidget* BuildAutoSaveGroup();
    QWidget* BuildMagnifierGroup();
    QWidget* BuildEditorGroup();
    void LoadControls();
    void TemplateChanged();
    void SerialChanged();
    void OutputFormatChanged();
    void DpiListChanged();
    void RenderHotkeyFields();
    void SetSwatch(const QColor& colour);
    void ReloadTemplateItems();
    // Steps of the confirmation that can refuse it.
    bool CheckTemplate();
    bool CheckOutputFolder();
    void StoreValues();

    SettingsWinHost& host_;
    std::array<Hotkey, kHotkeyCount> hotkeys_{};
    bool hotkeysChanged_ = false;
    bool hotkeysUnregistered_ = false;
    bool focusOutputFolder_ = false;
    QColor swatch_;
};

} // namespace kvc
