#pragma once

#include <QWidget>

#include "raster/image32.h"

namespace plv {

// The layered view on screen: a widget that hosts a TImage32, paints its finished buffer and
// turns Qt's pointer events into the view's own, in view pixels with the view's buttons and
// shift state. Repaint requests of the view become update(), which Qt merges into one paint.
//
// Pointer capture: while a button is held the X server sends every move to this widget (its
// implicit grab), also outside it, until the last button is released; that is the capture the
// view asks for on a left press.
class TImage32Widget : public QWidget {
  Q_OBJECT

 public:
  explicit TImage32Widget(QWidget* parent = nullptr);

  TImage32& View() { return view_; }
  const TImage32& View() const { return view_; }

  // Gives the widget and its view the size at once, also while the window is hidden (Qt delivers
  // the resize event of a hidden widget only when it is shown).
  void SetViewSize(int width, int height);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TImage32 view_;
  // A left press (not a double click) inside the view whose release makes a click.
  bool click_pending_ = false;
};

// The view's shift state of a Qt pointer event: keys (shift, alt, ctrl) and the buttons held.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace plv
