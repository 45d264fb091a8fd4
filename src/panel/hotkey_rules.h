#pragma once
// The system-wide hotkeys: one for each capture command, in their table's order, then one for
// each screen tool; the key codes they accept, their texts and menu shortcuts, and which stored
// hotkey a pressed combination belongs to. Plain functions, so the panel, the settings window
// and the tests share one set of rules.

#include "base/settings/program_settings.h"
#include "capture/capture_commands.h"

#include <QKeySequence>
#include <QString>

#include <array>

namespace kvc {

// The screen tools that have a hotkey, after the capture commands: how messages name each, and
// its label in the settings window (translation context "kvc::Hotkeys").
struct ScreenToolHotkey {
    const char* commandText;
    const char* settingsLabel;
};
inline constexpr std::array<ScreenToolHotkey, 2> kScreenToolHotkeys{{
    {QT_TRANSLATE_NOOP("kvc::Hotkeys", "螢幕放大鏡"),
     QT_TRANSLATE_NOOP("kvc::Hotkeys", "螢幕放大鏡 :")},
    {QT_TRANSLATE_NOOP("kvc::Hotkeys", "螢幕取色器"),
     QT_TRANSLATE_NOOP("kvc::Hotkeys", "拾取螢幕彩色 :")},
}};
inline constexpr int kHotkeyCount = int(kCaptureCommands.size() + kScreenToolHotkeys.size());
inline constexpr int kMagnifierHotkey = int(kCaptureCommands.size()) + 1;
inline constexpr int kPickerHotkey = int(kCaptureCommands.size()) + 2;
constexpr int kVkPrintScreen = 0x2C;
constexpr int kVkLetterP = 0x50;

// Modifier bits as the settings store them.
enum HotkeyMask : int { kMaskAlt = 1, kMaskCtrl = 2, kMaskShift = 4, kMaskWin = 8 };

// Hotkeys 1 to 6 are the capture commands in their table's order, 7 the magnifier, 8 the colour
// picker (the settings keep them in this order). How messages name the command of hotkey `n`,
// and its label in the settings window.
QString HotkeyCommandText(int n);
QString HotkeySettingsLabel(int n);

// A hotkey as stored: modifier mask and virtual-key code (0: none).
struct Hotkey {
    int mask = 0;
    int key = 0;
    bool operator==(const Hotkey&) const = default;
};
Hotkey HotkeyOf(const TProgramSettings& s, int n); // n = 1..kHotkeyCount
void SetHotkey(TProgramSettings& s, int n, Hotkey h);

// Keys a hotkey may use at start-up: none, Print Screen, digits, letters, F1..F12; any other
// code becomes the letter P.
int NormalizeHotkeyCode(int code);
// Hotkeys 1 to 5 pass through NormalizeHotkeyCode when the settings are loaded.
void NormalizeStoredHotkeys(TProgramSettings& s);

// "Shift+Ctrl+Alt+<key>" for keys that have a text (Print Screen, digits, letters, F1..F12);
// "(無)" otherwise.
QString HotkeyText(int mask, int key);
// The same combination as a menu shortcut, or an empty sequence for keys without a text.
QKeySequence HotkeyShortCut(int mask, int key);

// The mask of the keyboard's Shift/Ctrl/Alt state.
int MaskOfModifiers(Qt::KeyboardModifiers modifiers);
// The virtual-key code of a toolkit key, or 0 when hotkeys have no code for it.
int VirtualKeyOf(int qtKey);

// What a key pressed in the hotkey field makes of the field's hotkey.
enum class HotkeyFieldChange { Recorded, Cleared, Unchanged };
HotkeyFieldChange ApplyHotkeyFieldKey(int virtualKey, int mask, Hotkey& hotkey);

// The first hotkey (1..kHotkeyCount) with this key and mask; 0 when none matches or key is 0.
int MatchingHotkey(const TProgramSettings& s, int mask, int key);

// One line of the conflict report for hotkey n.
QString HotkeyConflictLine(int n, Hotkey h);
QString HotkeyConflictMessage(const QString& lines);

} // namespace kvc
