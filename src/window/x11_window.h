#pragma once

#include <span>

#include "platform/pixels.h"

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

// Whether the window lives on an X server (false offscreen and elsewhere).
bool IsX11Window(const QWidget& window);

// Gives the window the shape of the rectangles (window pixels, in y-x banded order) through the X
// Shape extension, in requests of at most 30,000 rectangles, so that shapes of any size arrive;
// no rectangle at all makes the window wholly invisible. The widget must have no Qt mask, which
// would replace this shape. Returns false without an X server.
bool SetX11WindowShape(QWidget& window, std::span<const TRect> rects);

}  // namespace plv
