/*
 * Builds the output and settings drop-down menus on two tool buttons and wires each item to one
 * function of `Commands`. The items whose check marks or visibility the panel sets later are kept
 * as pointers. The destination items and the skin items each sit in their own QActionGroup, so
 * within a group at most one mark shows. showDestination and showStates only set marks from
 * outside, and trayRepeats hands the same actions to the tray so that its items can mirror them.
 */
#include "panel_menus.h"

#include "panel_art.h"
#include "panel_rules.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace kvc {

namespace {

// The panel's pictures of the destinations, in their table's order.
constexpr PanelIcon kDestinationIcons[kDestinations.size()] = {
    PanelIcon::ToEditor, PanelIcon::ToClipboard, PanelIcon::ToSaveAs, PanelIcon::ToAutoSave,
    PanelIcon::ToPrinter};

// Marked for translation only here; the constructor translates them with `tr` in the same context.
// Entry i is skin number i + 1.
const char* const kSkinNames[kSkinCount] = {
    QT_TRANSLATE_NOOP("kvc::PanelMenus", "雅典"), QT_TRANSLATE_NOOP("kvc::PanelMenus", "藍色"),
    QT_TRANSLATE_NOOP("kvc::PanelMenus", "銀色"), QT_TRANSLATE_NOOP("kvc::PanelMenus", "黃色")};

// The lambda holds its own copy of `run`, so the command outlives the caller's `Commands`. The
// menu is the connection's context, so the link ends with the menu. The `checked` argument of
// `triggered` is dropped.
QAction* AddItem(QMenu* menu, const QString& text, const std::function<void()>& run,
                 bool checkable = false) {
    QAction* item = menu->addAction(text);
    item->setCheckable(checkable);
    QObject::connect(item, &QAction::triggered, menu, [run] { run(); });
    return item;
}

} // namespace

PanelIcon DestinationIcon(int destination) {
    // An out-of-range destination takes the nearest end of the table: -1 gives the editor's
    // picture, and anything past the end gives the last one.
    return kDestinationIcons[std::clamp(destination, 0, int(kDestinations.size()) - 1)];
}

PanelMenus::PanelMenus(QToolButton& outputButton, QToolButton& settingsButton, Commands c)
    : QObject(&outputButton) {
    auto* output = new QMenu(&outputButton);
    auto* destinationGroup = new QActionGroup(output);
    // The index is both the number passed to `c.destination` and the slot in `destinations_`,
    // which keeps the items, icons and check marks in the table's order.
    for (int i = 0; i < int(kDestinations.size()); ++i) {
        QAction* item = AddItem(
            output, DestinationCaption(i), [c, i] { c.destination(i); }, true);
        item->setIcon(MakePanelIcon(kDestinationIcons[i]));
        destinationGroup->addAction(item);
        destinations_[size_t(i)] = item;
    }
    output->addSeparator();
    effects_ = AddItem(output, tr("邊緣 / 水印"), c.effects, true);
    caption_ = AddItem(output, tr("題注"), c.caption, true);
    includeMouse_ = output->addAction(tr("內含滑鼠"));
    includeMouse_->setCheckable(true);
    // Connected directly rather than through AddItem, so `c.includeMouse` receives the new checked
    // state from `triggered`.
    connect(includeMouse_, &QAction::triggered, output, c.includeMouse);
    // Runs each time the output menu is about to open, before its marks are seen.
    connect(output, &QMenu::aboutToShow, output, c.beforeShow);
    outputButton.setMenu(output);

    auto* menu = new QMenu(&settingsButton);
    settings_ = AddItem(menu, tr("設定"), c.settings);
    QFont bold = settings_->font();
    bold.setBold(true);
    settings_->setFont(bold);
    menu->addSeparator();
    AddItem(menu, tr("幫助"), c.help);
    menu->addSeparator();
    openFile_ = AddItem(menu, tr("在編輯器中開啟檔案"), c.openFile);
    magnifier_ = AddItem(menu, tr("螢幕放大鏡"), c.magnifier);
    picker_ = AddItem(menu, tr("螢幕取色器"), c.picker);
    menu->addSeparator();
    QMenu* skins = menu->addMenu(tr("面版"));
    auto* skinGroup = new QActionGroup(skins);
    for (int i = 0; i < kSkinCount; ++i) {
        skins_[size_t(i)] = AddItem(
            skins, tr(kSkinNames[i]), [c, i] { c.skin(i + 1); }, true);
        skinGroup->addAction(skins_[size_t(i)]);
    }
    menu->addSeparator();
    about_ = AddItem(menu, tr("關於"), c.about);
    menu->addSeparator();
    AddItem(menu, tr("離開"), c.exit);
    settingsButton.setMenu(menu);
}

void PanelMenus::showDestination(int destination) {
    for (size_t i = 0; i < kDestinations.size(); ++i)
        destinations_[i]->setChecked(int(i) == destination);
}

void PanelMenus::showStates(const TProgramSettings& s) {
    includeMouse_->setChecked(s.DisplayMouseCursor);
    caption_->setChecked(s.UseCaption);
    // The mark needs effects turned on and at least one effect chosen. With UseEffects on but no
    // shadow, torn edge or watermark, it stays unchecked.
    effects_->setChecked(s.UseEffects && (s.UseDropShadow || s.UseTornEdge || s.UseWatermark));
    for (int i = 0; i < kSkinCount; ++i)
        skins_[size_t(i)]->setChecked(s.SkinNO == i + 1);
}

void PanelMenus::showToolsOutOfToolbar(bool magnifierOut, bool pickerOut) {
    magnifier_->setVisible(magnifierOut);
    picker_->setVisible(pickerOut);
}

PanelTray::Repeats
PanelMenus::trayRepeats(const std::array<QAction*, kCaptureCommands.size()>& captures) const {
    PanelTray::Repeats r;
    r.captures = captures;
    r.destinations = destinations_;
    r.effects = effects_;
    r.caption = caption_;
    r.includeMouse = includeMouse_;
    r.openFile = openFile_;
    r.magnifier = magnifier_;
    r.picker = picker_;
    r.settings = settings_;
    r.about = about_;
    return r;
}

} // namespace kvc
