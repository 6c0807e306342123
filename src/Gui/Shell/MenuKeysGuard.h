// The underlined letters of the menus of every window: each menu bar's menus, each menu's
// commands and submenus, and each context menu have a letter of their own where their captions
// allow (Gui/Logic/MenuKeys.h), whoever built them. Letters a caption already marks are kept.
#pragma once

class QMenu;
class QMenuBar;
class QWidget;

namespace Gui {

// Gives each item of the menu (and of its submenus) an underlined letter.
void MarkMenuKeys(QMenu *menu);
// The same for the menus of a menu bar: their titles (Alt with the letter opens the menu), then
// each menu's items.
void MarkMenuKeys(QMenuBar *bar);
// Every menu bar and menu of the window, its context menus included (the menus of the windows it
// owns come with those windows).
void MarkWindowMenuKeys(QWidget *window);

// From here on every menu of the program has its letters: a window's menu bars and menus as the
// window is shown, a menu again as it opens (with the items added since), and a menu bar again
// when its menus change while it is shown. Installed once, by the main window.
void InstallMenuKeysGuard();

} // namespace Gui
