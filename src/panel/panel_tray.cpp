/*
 * Builds the tray's context menu by repeating the panel's actions. Each repeated item copies its
 * source's icon, text and check state, follows the source's `toggled` signal, and on a click
 * triggers the source instead of acting itself. Two lists are kept. `hotkeyItems_` holds the
 * capture items, then the magnifier and the picker. `idleOnly_` holds the open-file item plus
 * those, and refresh disables them while busy. The icon is created only when a system tray exists;
 * the menu is built either way.
 */
#include "panel_tray.h"

#include "panel_art.h"

#include "base/texts.h"
#include "base/ui_helpers.h"

#include <QAction>
#include <QMenu>
#include <QThread>
#include <QWidget>

namespace kvc {

// Events are processed, then a 150 ms wait, then events again, so the menu's hiding reaches the
// screen before the command grabs it.
void LetMenuVanish() {
    PumpMessages(1);
    QThread::msleep(150);
    PumpMessages(2);
}

PanelTray::PanelTray(QWidget& panel, const Repeats& r, std::function<void()> toggle,
                     std::function<void()> quit) {
    menu_ = new QMenu(&panel);
    toggle_ = menu_->addAction(tr("最小化"));
    connect(toggle_, &QAction::triggered, this, toggle);
    menu_->addSeparator();
    // The captures keep their given order, so `hotkeyItems_` starts with the capture commands in
    // hotkey order.
    for (QAction* capture : r.captures)
        hotkeyItems_.push_back(repeat(capture, true));
    menu_->addSeparator();
    destinations_ = menu_->addMenu(tr("輸出"));
    for (QAction* destination : r.destinations) {
        // Built here rather than by `repeat`: these go into the submenu, have no icon, and trigger
        // without the wait.
        QAction* item = destinations_->addAction(destination->text());
        item->setCheckable(true);
        item->setChecked(destination->isChecked());
        connect(destination, &QAction::toggled, item, &QAction::setChecked);
        // Clicking a checkable item flips its own mark first. Resetting it to the source's state
        // undoes that, and the source's `toggled` then sets the final mark.
        connect(item, &QAction::triggered, destination, [destination, item] {
            item->setChecked(destination->isChecked()); // the panel's action decides
            destination->trigger();
        });
    }
    menu_->addSeparator();
    repeat(r.effects, true);
    repeat(r.caption, true);
    // `false`: this item triggers at once, without LetMenuVanish.
    repeat(r.includeMouse, false);
    menu_->addSeparator();
    idleOnly_.push_back(repeat(r.openFile, true));
    hotkeyItems_.push_back(repeat(r.magnifier, true));
    hotkeyItems_.push_back(repeat(r.picker, true));
    menu_->addSeparator();
    repeat(r.settings, true);
    repeat(r.about, true);
    menu_->addSeparator();
    connect(menu_->addAction(tr("離開")), &QAction::triggered, this, quit);
    // `idleOnly_` ends up as the open-file item, the captures, the magnifier and the picker.
    idleOnly_.insert(idleOnly_.end(), hotkeyItems_.begin(), hotkeyItems_.end());

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_ = std::make_unique<QSystemTrayIcon>(MakePanelIcon(PanelIcon::Program));
        icon_->setToolTip(texts::ProgramTitle());
        icon_->setContextMenu(menu_);
        connect(icon_.get(), &QSystemTrayIcon::activated, this,
                [toggle](QSystemTrayIcon::ActivationReason reason) {
                    // Only a plain click toggles the panel; any other activation reason is
                    // ignored.
                    if (reason == QSystemTrayIcon::Trigger)
                        toggle();
                });
        icon_->show();
    }
}

PanelTray::~PanelTray() = default;

QAction* PanelTray::repeat(QAction* source, bool afterMenuLeft) {
    QAction* item = menu_->addAction(source->icon(), source->text());
    if (source->isCheckable()) {
        item->setCheckable(true);
        item->setChecked(source->isChecked());
        connect(source, &QAction::toggled, item, &QAction::setChecked);
    }
    // The source is the context, so the link ends when the source is destroyed. The check-mark
    // reset works as in the destination items above.
    connect(item, &QAction::triggered, source, [source, item, afterMenuLeft] {
        if (item->isCheckable())
            item->setChecked(source->isChecked()); // the command sets the mark
        if (afterMenuLeft)
            LetMenuVanish();
        source->trigger();
    });
    return item;
}

void PanelTray::showMinimisedTip() {
    if (!icon_)
        return;
    icon_->showMessage(tr("Korvelant Capture 已最小化。"),
                       tr("要再次顯示擷取面板，在此圖示上點擊。\n要終止程式，在此圖示上右擊並選取 "
                          "\"離開\"。"),
                       QSystemTrayIcon::NoIcon, 15000);
}

std::vector<QAction*> PanelTray::hotkeyItems() const {
    return hotkeyItems_;
}

// While busy, the toggle item is hidden, and the idle-only items and the destination submenu are
// disabled. Effects, caption, mouse pointer, settings and about stay usable.
void PanelTray::refresh(bool panelVisible, bool busy) {
    toggle_->setText(panelVisible ? tr("最小化") : tr("還原"));
    toggle_->setVisible(!busy);
    for (QAction* item : idleOnly_)
        item->setEnabled(!busy);
    destinations_->setEnabled(!busy);
}

} // namespace kvc
