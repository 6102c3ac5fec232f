// The notification-area icon TrayIcon1 and its menu PopupMenu2.

#include "window/tray_icon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "window/main_window.h"

namespace plv {

namespace {

using M = TfrmMain;

// Only "mniShow" carries Default, and the separator "MenuItem4" has no handler.
constexpr TMenuItemSpec kPopupMenu2[] = {
    {.Name = "mniHideToTry2", .Caption = "Hide", .OnClick = &M::mniHideToTry2Click},
    {.Name = "MenuItem4", .Caption = "-"},
    {.Name = "mniShow", .Caption = "Open Pale Lumen Vista", .Default = true, .OnClick = &M::mniShowClick},
    {.Name = "mniExit2", .Caption = "Exit", .OnClick = &M::mniExit2Click},
};

}  // namespace

std::span<const TMenuItemSpec> PopupMenu2Items() { return kPopupMenu2; }

QSystemTrayIcon* CreateTrayIcon1(TfrmMain& form, QMenu& menu) {
  // The form is the icon's parent, so Qt deletes the icon with the form.
  auto* icon = new QSystemTrayIcon(QIcon(QString::fromLatin1(kTrayIconResource)), &form);
  icon->setObjectName(QStringLiteral("TrayIcon1"));
  icon->setContextMenu(&menu);
  // The form is the connection's context, so the lambda stops once the form is destroyed; the menu
  // is captured by reference and must outlive the icon.
  QObject::connect(icon, &QSystemTrayIcon::activated, &form, [&form, &menu](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
      form.TrayIcon1Click();
    } else if (reason == QSystemTrayIcon::DoubleClick) {
      // defaultAction is null unless a default was set on the menu; a disabled default is ignored.
      if (QAction* item = menu.defaultAction(); item != nullptr && item->isEnabled()) item->trigger();
    }
  });
  icon->show();
  return icon;
}

}  // namespace plv
