/*
 * Builds the preview window as a top-level window owned by its owner, and finds it again or
 * destroys it by its object name "PFrm". The window holds a black framed panel, and the panel
 * holds the image view. Margins keep the view inside the panel's border. The view is set up to
 * show its copy of the picture centred and fitted over black.
 */
#include "picture/preview_window.h"

#include <QFrame>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>

#include "picture/image32_widget.h"
#include "raster/image32.h"

namespace plv {

namespace {

constexpr int kInitialWidth = 320;
constexpr int kInitialHeight = 240;
constexpr int kPanelBorderWidth = 5;

void MakeBlack(QWidget& widget) {
  QPalette black = widget.palette();
  black.setColor(QPalette::Window, Qt::black);
  widget.setPalette(black);
  widget.setAutoFillBackground(true);
}

}  // namespace

QWidget* PreviewPicture(QWidget& owner, const TBitmap32& picture) {
  auto* window = new QWidget(&owner, Qt::Window);
  window->setObjectName(QStringLiteral("PFrm"));
  window->setWindowTitle(QStringLiteral("Pale Lumen Vista"));
  window->resize(kInitialWidth, kInitialHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centring moves the window's own centre onto the screen's centre. Without a primary screen
    // the window keeps its default position.
    window->move(screen->geometry().center() - window->rect().center());
  }

  auto* panel = new QFrame(window);
  panel->setObjectName(QStringLiteral("Pnl"));
  panel->setFrameStyle(QFrame::Box | QFrame::Plain);
  panel->setLineWidth(1);
  MakeBlack(*panel);
  auto* window_layout = new QVBoxLayout(window);
  window_layout->setContentsMargins(0, 0, 0, 0);
  window_layout->addWidget(panel);

  auto* view = new TImage32Widget(panel);
  view->setObjectName(QStringLiteral("Img"));
  auto* panel_layout = new QVBoxLayout(panel);
  // Each margin is the frame's line width plus the border width, 6 pixels with a one-pixel line,
  // so the view never covers the frame line.
  panel_layout->setContentsMargins(panel->lineWidth() + kPanelBorderWidth, panel->lineWidth() + kPanelBorderWidth,
                                   panel->lineWidth() + kPanelBorderWidth, panel->lineWidth() + kPanelBorderWidth);
  panel_layout->addWidget(view);

  TImage32& image = view->View();
  image.SetColor(0);  // the panel's black
  image.SetBitmap(picture);
  image.SetBitmapAlign(baCenter);
  image.Bitmap().SetStretchFilter(sfLinear);
  image.SetScaleMode(smResize);
  // This is set after SetBitmap, on the view's own bitmap, so the master alpha of the caller's
  // picture has no effect here.
  image.Bitmap().SetMasterAlpha(255);  // opaque even while the picture fades

  window->show();
  return window;
}

QWidget* FindPreviewWindow(const QWidget& owner) {
  // Only direct children are searched, so a widget named "PFrm" deeper inside the owner is not
  // found.
  return owner.findChild<QWidget*>(QStringLiteral("PFrm"), Qt::FindDirectChildrenOnly);
}

// Deleting nullptr does nothing, so an owner without a preview is left as it is.
void FreePreviewPicture(QWidget& owner) { delete FindPreviewWindow(owner); }

}  // namespace plv
