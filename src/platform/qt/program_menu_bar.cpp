// program_menu_bar.cpp — building the program's menu bar from its items.
#include "platform/qt/program_menu_bar.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

#include "platform/qt/host_shared.h"

namespace telun::platform {

// Turns a flat list of items with levels into nested menus, in one pass with a stack of open
// menus. An item followed by a deeper one becomes a submenu; any other becomes an action that
// pushes a menu_choice event. The actions hold `shared` by reference, so it must outlive them.
void fill_program_menu_bar(QMenuBar& bar, const std::vector<MenuBarItem>& items, HostShared& shared) {
  bar.clear();
  // The open menu of each level: a line of level n goes into the menu of level n − 1.
  std::vector<QMenu*> open;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuBarItem& item = items[i];
    const bool has_children = i + 1 < items.size() && items[i + 1].level > item.level;
    const QString text = QString::fromStdString(item.text);
    // Closes the menus at this level and deeper. A level that skips ahead is limited to the
    // deepest open menu: after a submenu at level 0, an item of level 2 lands inside it.
    const int level = std::min<int>(item.level, static_cast<int>(open.size()));
    open.resize(static_cast<std::size_t>(level));
    if (has_children) {
      QMenu* menu = level == 0 ? bar.addMenu(text) : open.back()->addMenu(text);
      menu->setToolTipsVisible(true);
      menu->menuAction()->setToolTip(QString::fromStdString(item.help));
      menu->setEnabled(item.enabled);
      if (!item.picture.empty()) menu->setIcon(QIcon(QString::fromStdString(item.picture)));
      open.push_back(menu);
      continue;
    }
    QAction* action = level == 0 ? bar.addAction(text) : open.back()->addAction(text);
    if (!item.shortcut.empty()) action->setText(text + "\t" + QString::fromStdString(item.shortcut));
    action->setToolTip(QString::fromStdString(item.help));
    action->setEnabled(item.enabled);
    if (!item.picture.empty()) action->setIcon(QIcon(QString::fromStdString(item.picture)));
    // Submenu titles count too: an action right after the first title gets number 2.
    const std::uint32_t number = static_cast<std::uint32_t>(i + 1);
    QObject::connect(action, &QAction::triggered, [&shared, number] {
      InputEvent ev;
      ev.kind = InputKind::menu_choice;
      ev.key_code = number;
      shared.push(ev);
    });
  }
}

}  // namespace telun::platform
