// The window shape through Xlib and the X Shape extension. Xlib's headers come last: their macros
// (None, Bool, Status, ...) clash with Qt's names.

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "window/x11_window.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace plv {

namespace {

constexpr std::size_t kRectanglesPerRequest = 30000;

Display* XDisplay() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->display() : nullptr;
}

}  // namespace

bool IsX11Window(const QWidget&) { return XDisplay() != nullptr; }

bool SetX11WindowShape(QWidget& window, std::span<const TRect> rects) {
  Display* display = XDisplay();
  if (display == nullptr) return false;
  const auto id = static_cast<Window>(window.winId());
  std::vector<XRectangle> part;
  part.reserve(std::min(rects.size(), kRectanglesPerRequest));
  std::size_t done = 0;
  do {
    // The first request replaces the shape (with no rectangle: by an empty one), the others add.
    const std::size_t count = std::min(rects.size() - done, kRectanglesPerRequest);
    part.clear();
    for (const TRect& r : rects.subspan(done, count)) {
      part.push_back({static_cast<short>(r.Left), static_cast<short>(r.Top), static_cast<unsigned short>(r.Width()),
                      static_cast<unsigned short>(r.Height())});
    }
    XShapeCombineRectangles(display, id, ShapeBounding, 0, 0, part.data(), static_cast<int>(part.size()),
                            done == 0 ? ShapeSet : ShapeUnion, YXBanded);
    done += count;
  } while (done < rects.size());
  XFlush(display);
  return true;
}

}  // namespace plv
