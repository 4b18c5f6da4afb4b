// The Qt side of menus (see QtMenus.cpp).
#pragma once

class QAction;
class QMenuBar;

namespace vcl {
class TMenu;
class TMenuItem;
} // namespace vcl

namespace vcl::qt {

// Rebuilds the bar from the menu's items.
void FillMenuBar(QMenuBar& bar, TMenu& menu);
// The model's item behind an action made by FillMenuBar or a popup; null for others.
TMenuItem* ChosenItem(const QAction* action);
// Popup menus open as Qt menus at the screen point and answer the item chosen.
void InstallQtPopupHandler();

} // namespace vcl::qt
