#pragma once

#include <span>

#include "window/context_menu.h"

class QMenu;
class QSystemTrayIcon;

namespace plv {

// The tray menu PopupMenu2, as data: "Hide", a separator, "Open Pale Lumen Vista" (the default,
// bold), "Exit". Every item is always enabled.
std::span<const TMenuItemSpec> PopupMenu2Items();

// The resource path of the tray icon: a 16 x 16 heart-shaped frame, gold rim, dark grey inside.
inline constexpr const char* kTrayIconResource = ":/plv/tray-icon.png";

// TrayIcon1: the notification-area icon of the main window, with no tooltip and the menu given
// (a right click opens it). A left click calls the form's TrayIcon1Click; a double click chooses
// the menu's default item when it is enabled. Shown at once; a desktop without a notification
// area takes it when one appears. It belongs to the form and goes with it.
QSystemTrayIcon* CreateTrayIcon1(TfrmMain& form, QMenu& menu);

}  // namespace plv
