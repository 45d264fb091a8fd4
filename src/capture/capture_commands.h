#pragma once
// The six capture commands, one row each: the name the command line gives it, the caption of
// its panel button and tray item, the label of its hotkey in the settings window, its button's
// picture, whether the user picks the picture on a frozen desktop and whether the program takes
// the foreground afterwards. A new command is a new row here, its picture and its capture
// routine.

#include "capture_pipeline.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kvc {

struct CaptureCommandInfo {
    CaptureMode mode;
    const char* name;        // on the command line
    const char* caption;     // panel and tray (translation context "kvc::CaptureCommands")
    const char* hotkeyLabel; // the settings window's hotkey label (same context)
    const char* icon;        // the button's picture: data/icons/panel/<icon>.svg
    bool picksOnFrozenDesktop;
    bool takesForeground;
};

inline constexpr std::array<CaptureCommandInfo, 6> kCaptureCommands{{
    {CaptureMode::ActiveWindow, "active", QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取活動視窗"),
     QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取活動視窗 :"), "active-window", false, true},
    {CaptureMode::WindowObject, "window",
     QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取視窗 / 物件"),
     QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取視窗 / 物件 :"), "window-object", true, false},
    {CaptureMode::Rectangle, "rect", QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取矩形區域"),
     QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取矩形區域 :"), "rectangle", true, false},
    {CaptureMode::Freehand, "freehand", QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取手繪區域"),
     QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取手繪區域 :"), "freehand", true, false},
    {CaptureMode::FullScreen, "full", QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取全螢幕"),
     QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取全螢幕 :"), "full-screen", false, true},
    {CaptureMode::Scrolling, "scroll", QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取捲動視窗"),
     QT_TRANSLATE_NOOP("kvc::CaptureCommands", "擷取捲動視窗 :"), "scrolling", true, false},
}};

const CaptureCommandInfo& CaptureCommandOf(CaptureMode mode);
// The command a command-line name stands for; none for an unknown name.
std::optional<CaptureMode> CaptureModeNamed(const QString& name);
// "active", "window", ... in the table's order.
QStringList CaptureModeNames();
// The translated caption and hotkey label.
QString CaptureCaption(CaptureMode mode);
QString CaptureHotkeyLabel(CaptureMode mode);

} // namespace kvc
