/*
 * Records a hotkey from key presses. An event filter on the read-only field turns each key press
 * into a virtual key and a modifier mask and hands them to ApplyHotkeyFieldKey, which updates
 * hotkey_ and says whether the field shows it, clears it or stays. While active, the dialog can
 * hold a keyboard grab, taken on activation and released when it is hidden or destroyed. accepted_
 * is reset on each show and set only by OK, so accepted() tells OK from any other way of closing.
 */
#include "hotkey_win.h"

#include "base/ui_helpers.h"
#include "platform/platform.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kvc {
namespace {

// Shift turns the digit keys into symbols; a hotkey names the key itself (the common layout's
// symbols are mapped back).
int DigitOfShiftedKey(int qtKey) {
    // Index d holds the symbol Shift gives on digit d in the common layout: index 1 is '!' for 1,
    // index 0 is ')' for 0.
    static constexpr int kShifted[10] = {Qt::Key_ParenRight,  Qt::Key_Exclam,    Qt::Key_At,
                                         Qt::Key_NumberSign,  Qt::Key_Dollar,    Qt::Key_Percent,
                                         Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                         Qt::Key_ParenLeft};
    for (int d = 0; d < 10; ++d)
        if (kShifted[d] == qtKey)
            return Qt::Key_0 + d;
    // Any other key passes unchanged.
    return qtKey;
}

} // namespace

THotkeyWin::THotkeyWin(Hotkey hotkey, platform::KeyboardGrab* grab, QWidget* parent)
    : QDialog(parent), hotkey_(hotkey), grab_(grab) {
    setWindowTitle(tr("快捷鍵"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("為快捷鍵按下組合鍵:"), this));
    KeyEdit = new QLineEdit(this);
    // Read-only, so typing never edits the text; only the filter writes it.
    KeyEdit->setReadOnly(true);
    KeyEdit->installEventFilter(this);
    layout->addWidget(KeyEdit);
    layout->addWidget(new QLabel(tr("(按 Del 鍵清除)"), this));
    QHBoxLayout* buttons = OkCancelRow(this, BntOK, BntCancel);
    // Enter and Space belong to the field, so no button takes them as the default.
    BntOK->setDefault(false);
    BntOK->setAutoDefault(false);
    BntCancel->setAutoDefault(false);
    layout->addLayout(buttons);
    connect(BntOK, &QPushButton::clicked, this, [this] {
        accepted_ = true;
        accept();
    });
    resize(287, 135);
    KeyEdit->setText(HotkeyText(hotkey_.mask, hotkey_.key));
}

THotkeyWin::~THotkeyWin() {
    releaseGrab();
}

void THotkeyWin::KeyEditKeyDown(int virtualKey, Qt::KeyboardModifiers modifiers) {
    switch (ApplyHotkeyFieldKey(virtualKey, MaskOfModifiers(modifiers), hotkey_)) {
    case HotkeyFieldChange::Recorded:
        KeyEdit->setText(HotkeyText(hotkey_.mask, hotkey_.key));
        KeyEdit->end(false);
        break;
    case HotkeyFieldChange::Cleared:
        // Shown with key 0 and the mask as ApplyHotkeyFieldKey left it, selected whole.
        KeyEdit->setText(HotkeyText(hotkey_.mask, 0));
        KeyEdit->selectAll();
        break;
    case HotkeyFieldChange::Unchanged:
        break;
    }
}

bool THotkeyWin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == KeyEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape)
            return false; // the dialog closes as with cancel
        // Every other key, Enter and Space included, is taken by the field and never reaches the
        // buttons; shifted digit symbols become digits first, e.g. Shift+1 arrives as '!' and is
        // recorded as 1 with the Shift mask.
        KeyEditKeyDown(VirtualKeyOf(DigitOfShiftedKey(key->key())), key->modifiers());
        return true;
    }
    if (watched == KeyEdit && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, KeyEdit, [this] { KeyEdit->selectAll(); });
    return QDialog::eventFilter(watched, event);
}

void THotkeyWin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reset on every show, so a dialog shown again does not report an earlier OK.
    accepted_ = false;
    KeyEdit->setFocus();
}

void THotkeyWin::changeEvent(QEvent* event) {
    // Once active, the dialog takes every key until it closes.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && grab_ && !grabbed_)
        grabbed_ = grab_->grab();
    QDialog::changeEvent(event);
}

void THotkeyWin::hideEvent(QHideEvent* event) {
    // Hiding ends the grab whatever closed the dialog; the destructor releases too, for a dialog
    // destroyed while shown.
    releaseGrab();
    QDialog::hideEvent(event);
}

void THotkeyWin::releaseGrab() {
    // release is called only after a grab that succeeded.
    if (grabbed_ && grab_)
        grab_->release();
    grabbed_ = false;
}

} // namespace kvc
