#pragma once

class QWidget;

namespace plv {

// Window properties that only the X11 protocol can set. Both do nothing on other platforms
// (offscreen tests among them). The widget's native window must exist (winId()).

// Keeps the window out of the taskbar and the pager: sets _NET_WM_STATE to SKIP_TASKBAR and
// SKIP_PAGER. Window managers drop the state when a window is hidden, so this is needed before
// every show.
void SetSkipTaskbarState(QWidget& window);

// Sets WM_CLASS, by which other programs and tests find the window.
void SetWindowClass(QWidget& window, const char* instance_name, const char* class_name);

}  // namespace plv
