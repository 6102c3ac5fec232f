// Windows has no X server: a Qt::Tool window has no taskbar button already, the single-instance
// window carries the class name, and Qt's mask becomes the window region whatever its size.
#include "window/x11_window.h"

namespace plv {

void SetSkipTaskbarState(QWidget&) {}

void SetWindowClass(QWidget&, const char*, const char*) {}

bool IsX11Window(const QWidget&) { return false; }

bool SetX11WindowShape(QWidget&, std::span<const TRect>) { return false; }

}  // namespace plv
