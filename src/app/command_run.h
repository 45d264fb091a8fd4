#pragma once
// A command run in a process of its own, when no instance is running: the run's settings,
// loaded as the panel loads them and saved when the command ends, and a capture session whose
// panel has no window. The command's captures, files, viewer and screen tools go through the
// same session as the panel's.

#include "base/prompts.h"
#include "base/settings/program_settings.h"
#include "base/settings/settings_store.h"
#include "platform/platform.h"
#include "session/capture_session.h"
#include "session/panel_side.h"

namespace kvc {

class CommandRun : private PanelSide {
public:
    CommandRun(platform::Platform& platform, const QString& configDirOverride);
    ~CommandRun() override;
    CommandRun(const CommandRun&) = delete;
    CommandRun& operator=(const CommandRun&) = delete;

    CaptureSession& session() { return session_; }
    TProgramSettings& settings() { return settings_; }

private:
    // No panel: nothing to hide or show; its dialogs stand on their own.
    bool inSight() const override { return false; }
    void hideForCapture() override {}
    void showAgain() override {}
    QRect monitor() const override;
    QWidget* dialogOwner() override { return nullptr; }
    void setDestination(int destination) override;
    bool saveSettings() override;
    void editorClosed() override {}
    void commandEnded() override {}
    void bringForward() override {}
    void openSettings(QWidget* over) override;
    void openHelp() override;
    void openAbout() override;

    // Where the panel would stand, as it is recorded with the settings.
    QRect panelRect() const;

    platform::Platform& platform_;
    SettingsFolders folders_;
    TProgramSettings settings_;
    DialogPrompts prompts_;
    CaptureSession session_;
};

} // namespace kvc
