#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace plv {

// The program's windows hidden and shown as one application, into the notification area and back:
// what minimising and restoring the one application window does on Windows, where every window of
// a program belongs to it. Open menus close on the way; windows that live outside the window
// manager's care (the tray icon's own) stay.
class TApplicationWindows {
 public:
  TApplicationWindows();

  bool Minimized() const { return minimized_; }

  // Hides every shown window of the program and remembers them. Does nothing when minimised.
  // A modal dialog that is hidden ends, as when it is cancelled.
  void Minimize();

  // Shows the hidden windows again, in the order they were shown before. Does nothing unless
  // minimised.
  void Restore();

  // Brings the program's window that was active last (the main window when none is known or it
  // is gone) to the front.
  void BringToFront(QWidget& main_window);

 private:
  QObject context_;  // ends the watch of the active window with this object
  bool minimized_ = false;
  std::vector<QPointer<QWidget>> hidden_;
  QPointer<QWidget> last_active_;
};

}  // namespace plv
