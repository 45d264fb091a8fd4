#pragma once
// The dialog that records a hotkey: the user presses the combination, Print Screen included,
// and the field shows it; Backspace, Space or Delete clear it.

#include "panel/hotkey_rules.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kvc {
namespace platform {
class KeyboardGrab;
}

class THotkeyWin : public QDialog {
    Q_OBJECT
public:
    // `grab` routes every key to the dialog while it is open, so keys the desktop or another
    // program acts on reach the field; may be null.
    THotkeyWin(Hotkey hotkey, platform::KeyboardGrab* grab, QWidget* parent = nullptr);
    ~THotkeyWin() override;

    bool accepted() const { return accepted_; }
    Hotkey hotkey() const { return hotkey_; }

    // The field's reaction to a key with the keyboard's modifier state.
    void KeyEditKeyDown(int virtualKey, Qt::KeyboardModifiers modifiers);

    QLineEdit* KeyEdit = nullptr;
    QPushButton* BntOK = nullptr;
    QPushButton* BntCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void releaseGrab();

    Hotkey hotkey_;
    bool accepted_ = false;
    platform::KeyboardGrab* grab_ = nullptr;
    bool grabbed_ = false;
};

} // namespace kvc
