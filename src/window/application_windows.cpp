#include "window/application_windows.h"

#include <QApplication>
#include <QWindow>

namespace plv {

namespace {

// A window the user sees as one of the program's: not a menu or tip, and managed by the window
// manager (the tray icon's window bypasses it and must stay, or the icon would go too).
bool IsApplicationWindow(const QWidget& w) {
  const Qt::WindowType type = w.windowType();
  return w.isVisible() && type != Qt::Popup && type != Qt::ToolTip &&
         !w.windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

QWidget* WidgetOf(const QWindow* window) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowHandle() == window) return w;
  }
  return nullptr;
}

}  // namespace

TApplicationWindows::TApplicationWindows() {
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &context_, [this](QWindow* window) {
    if (QWidget* w = WidgetOf(window); w != nullptr && IsApplicationWindow(*w)) last_active_ = w;
  });
}

void TApplicationWindows::Minimize() {
  if (minimized_) return;
  minimized_ = true;
  while (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  hidden_.clear();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (IsApplicationWindow(*w)) hidden_.emplace_back(w);
  }
  for (const QPointer<QWidget>& w : hidden_) {
    if (w) w->hide();
  }
}

void TApplicationWindows::Restore() {
  if (!minimized_) return;
  minimized_ = false;
  for (const QPointer<QWidget>& w : hidden_) {
    if (w) w->show();
  }
  hidden_.clear();
}

void TApplicationWindows::BringToFront(QWidget& main_window) {
  QWidget* front = last_active_ && last_active_->isVisible() ? last_active_.data() : &main_window;
  if (!front->isVisible() || !front->isEnabled()) return;
  front->raise();
  front->activateWindow();
}

}  // namespace plv
