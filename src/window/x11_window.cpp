/*
 * Sets X11 window properties through Qt's xcb connection. These are the EWMH states that keep the
 * window off the taskbar and pager, and its WM_CLASS. Each function returns without effect when
 * the application is not running on X11, and each change is flushed at once.
 */
#include "window/x11_window.h"

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace plv {

namespace {

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

// With only_if_exists 0 the server creates a missing atom. A failed request yields XCB_ATOM_NONE,
// and the reply, allocated by xcb, is freed here.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

void SetSkipTaskbarState(QWidget& window) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t states[] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
  // REPLACE writes the two atoms as the whole _NET_WM_STATE, discarding any state stored there
  // before.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
  xcb_flush(c);
}

void SetWindowClass(QWidget& window, const char* instance_name, const char* class_name) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  // WM_CLASS holds two zero-terminated texts, the instance name then the class name.
  std::string value = std::string(instance_name) + '\0' + class_name + '\0';
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(value.size()), value.data());
  xcb_flush(c);
}

}  // namespace plv
