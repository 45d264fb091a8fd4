/*
 * Maps each numbered hotkey to its mask and code fields in the settings through a table of member
 * pointers. It converts between stored virtual-key codes and toolkit keys and modifiers, and
 * builds the texts, menu shortcuts and conflict reports. A key pressed in the hotkey field goes
 * through VirtualKeyOf and MaskOfModifiers to give the code and mask that ApplyHotkeyFieldKey
 * records or clears. MatchingHotkey finds the hotkey a stored combination belongs to.
 */
#include "hotkey_rules.h"

#include "capture/capture_commands.h"

#include <QCoreApplication>

namespace kvc {

namespace {

struct HotkeyFields {
    int TProgramSettings::*mask;
    int TProgramSettings::*key;
};
// Row n-1 holds hotkey n; HotkeyOf and SetHotkey are the only readers.
constexpr HotkeyFields kFields[kHotkeyCount] = {
    {&TProgramSettings::HotkeyCtrl1, &TProgramSettings::HotkeyCode1},
    {&TProgramSettings::HotkeyCtrl2, &TProgramSettings::HotkeyCode2},
    {&TProgramSettings::HotkeyCtrl3, &TProgramSettings::HotkeyCode3},
    {&TProgramSettings::HotkeyCtrl4, &TProgramSettings::HotkeyCode4},
    {&TProgramSettings::HotkeyCtrl5, &TProgramSettings::HotkeyCode5},
    {&TProgramSettings::HotkeyCtrl6, &TProgramSettings::HotkeyCode6},
    {&TProgramSettings::HotkeyCtrl7, &TProgramSettings::HotkeyCode7},
    {&TProgramSettings::HotkeyCtrl8, &TProgramSettings::HotkeyCode8},
};

// Digit and letter virtual-key codes equal their ASCII codes, so the key '7' is 0x37 and 'C' is
// 0x43.
bool IsDigit(int key) {
    return key >= 0x30 && key <= 0x39;
}
bool IsLetter(int key) {
    return key >= 0x41 && key <= 0x5A;
}
// F1..F12: the function keys that have a text and a menu shortcut.
bool IsNamedFunctionKey(int key) {
    return key >= 0x70 && key <= 0x7B;
}
bool HasText(int key) {
    return key == kVkPrintScreen || IsDigit(key) || IsLetter(key) || IsNamedFunctionKey(key);
}

// Each range maps by offset: 0x43 gives Qt::Key_A + 2, which is Key_C, and 0x72 gives Key_F3.
int QtKeyOf(int key) {
    if (key == kVkPrintScreen)
        return Qt::Key_Print;
    if (IsDigit(key))
        return Qt::Key_0 + (key - 0x30);
    if (IsLetter(key))
        return Qt::Key_A + (key - 0x41);
    if (IsNamedFunctionKey(key))
        return Qt::Key_F1 + (key - 0x70);
    return 0;
}

Qt::KeyboardModifiers ModifiersOfMask(int mask) {
    Qt::KeyboardModifiers m;
    if (mask & kMaskAlt)
        m |= Qt::AltModifier;
    if (mask & kMaskCtrl)
        m |= Qt::ControlModifier;
    if (mask & kMaskShift)
        m |= Qt::ShiftModifier;
    return m; // the Windows key is not part of a menu shortcut
}

} // namespace

Hotkey HotkeyOf(const TProgramSettings& s, int n) {
    // n must lie in 1..kHotkeyCount, because the table is indexed with n-1 directly.
    const HotkeyFields& f = kFields[n - 1];
    return {s.*f.mask, s.*f.key};
}

void SetHotkey(TProgramSettings& s, int n, Hotkey h) {
    const HotkeyFields& f = kFields[n - 1];
    s.*f.mask = h.mask;
    s.*f.key = h.key;
}

int NormalizeHotkeyCode(int code) {
    // 0 and keys with a text stay as they are; Space (0x20) becomes 0x50.
    return code == 0 || HasText(code) ? code : kVkLetterP;
}

void NormalizeStoredHotkeys(TProgramSettings& s) {
    // Only hotkeys 1 to 5 are normalized; the later ones are kept as stored.
    for (int n = 1; n <= 5; ++n) {
        Hotkey h = HotkeyOf(s, n);
        h.key = NormalizeHotkeyCode(h.key);
        SetHotkey(s, n, h);
    }
}

QString HotkeyText(int mask, int key) {
    const QString none = QCoreApplication::translate("kvc::Hotkeys", "(無)");
    // A key without a text gives the none text even when modifiers are set.
    if (key == 0 || !HasText(key))
        return none;
    QString text;
    // Prefixes come in Shift, Ctrl, Alt order, and the Windows bit is not shown, so mask 6 with
    // key 0x41 gives "Shift+Ctrl+A".
    if (mask & kMaskShift)
        text += QStringLiteral("Shift+");
    if (mask & kMaskCtrl)
        text += QStringLiteral("Ctrl+");
    if (mask & kMaskAlt)
        text += QStringLiteral("Alt+");
    const QString name = QKeySequence(QtKeyOf(key)).toString(QKeySequence::NativeText);
    return name.isEmpty() ? none : text + name;
}

QKeySequence HotkeyShortCut(int mask, int key) {
    if (key == 0 || !HasText(key))
        return {};
    // For example, mask 3 with key 0x2C gives the shortcut Ctrl+Alt+Print.
    return QKeySequence(QKeyCombination(ModifiersOfMask(mask), Qt::Key(QtKeyOf(key))));
}

// The Meta modifier is not mapped, so this never sets kMaskWin.
int MaskOfModifiers(Qt::KeyboardModifiers modifiers) {
    int mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= kMaskCtrl;
    if (modifiers & Qt::ShiftModifier)
        mask |= kMaskShift;
    if (modifiers & Qt::AltModifier)
        mask |= kMaskAlt;
    return mask;
}

int VirtualKeyOf(int qtKey) {
    // With Alt held, the keyboard reports the Print Screen key as System Request.
    if (qtKey == Qt::Key_Print || qtKey == Qt::Key_SysReq)
        return kVkPrintScreen;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x30 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 0x41 + (qtKey - Qt::Key_A);
    // F1 to F16 map to 0x70 to 0x7F, so Key_F13 gives 0x7C.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16)
        return 0x70 + (qtKey - Qt::Key_F1);
    // Backspace, Space and Delete get codes so that ApplyHotkeyFieldKey can treat them as clearing
    // keys.
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

HotkeyFieldChange ApplyHotkeyFieldKey(int virtualKey, int mask, Hotkey& hotkey) {
    if (virtualKey == kVkPrintScreen || IsLetter(virtualKey) || IsDigit(virtualKey) ||
        (virtualKey >= 0x70 && virtualKey <= 0x7F)) {
        hotkey = {mask, virtualKey};
        return HotkeyFieldChange::Recorded;
    }
    if (virtualKey == 0x08 || virtualKey == 0x20 || virtualKey == 0x2E) {
        // Clearing keeps the mask but sets the key to 0.
        hotkey = {mask, 0};
        return HotkeyFieldChange::Cleared;
    }
    // Any other key, including 0, leaves the field's hotkey as it was.
    return HotkeyFieldChange::Unchanged;
}

int MatchingHotkey(const TProgramSettings& s, int mask, int key) {
    // A cleared hotkey (key 0) never matches, so empty slots are not reported as the same
    // combination.
    if (key <= 0)
        return 0;
    for (int n = 1; n <= kHotkeyCount; ++n) {
        const Hotkey h = HotkeyOf(s, n);
        // When the same combination is stored twice, the lower number wins.
        if (h.key == key && h.mask == mask)
            return n;
    }
    return 0;
}

namespace {

// A text of hotkey `n`: the capture command's (1 to 6) or the screen tool's (7, 8).
QString HotkeyNaming(int n, QString (*ofCapture)(CaptureMode),
                     const char* ScreenToolHotkey::*ofTool) {
    // With six capture commands, n = 7 gives tool index 0, the magnifier, and n = 8 gives the
    // picker.
    if (n >= 1 && n <= int(kCaptureCommands.size()))
        return ofCapture(kCaptureCommands[size_t(n - 1)].mode);
    const int tool = n - 1 - int(kCaptureCommands.size());
    // Numbers outside both tables give an empty string.
    return tool >= 0 && tool < int(kScreenToolHotkeys.size())
               ? QCoreApplication::translate("kvc::Hotkeys", kScreenToolHotkeys[tool].*ofTool)
               : QString();
}

} // namespace

QString HotkeyCommandText(int n) {
    return HotkeyNaming(n, CaptureCaption, &ScreenToolHotkey::commandText);
}

QString HotkeySettingsLabel(int n) {
    return HotkeyNaming(n, CaptureHotkeyLabel, &ScreenToolHotkey::settingsLabel);
}

QString HotkeyConflictLine(int n, Hotkey h) {
    // Each line ends in a newline, so lines can be concatenated into the list passed to
    // HotkeyConflictMessage.
    return HotkeyText(h.mask, h.key) + QStringLiteral("  -->  \"") + HotkeyCommandText(n) +
           QStringLiteral("\"\n");
}

QString HotkeyConflictMessage(const QString& lines) {
    return QCoreApplication::translate(
               "kvc::Hotkeys",
               "無法註冊下面的快捷鍵，它已經被其他程式使用!\n\n要解決此沖突，請在設定中嘗試其他快捷"
               "鍵。(檢視幫助了解更多訊息)\n\n") +
           lines;
}

} // namespace kvc
