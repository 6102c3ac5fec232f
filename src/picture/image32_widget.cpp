#include "picture/image32_widget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <optional>

namespace plv {

namespace {

std::optional<TMouseButton> ViewButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return mbLeft;
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    default:
      return std::nullopt;
  }
}

QPoint ViewPoint(const QMouseEvent* event) { return event->position().toPoint(); }

}  // namespace

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState shift = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) shift |= ssShift;
  if (modifiers.testFlag(Qt::AltModifier)) shift |= ssAlt;
  if (modifiers.testFlag(Qt::ControlModifier)) shift |= ssCtrl;
  if (buttons.testFlag(Qt::LeftButton)) shift |= ssLeft;
  if (buttons.testFlag(Qt::RightButton)) shift |= ssRight;
  if (buttons.testFlag(Qt::MiddleButton)) shift |= ssMiddle;
  return shift;
}

TImage32Widget::TImage32Widget(QWidget* parent) : QWidget(parent) {
  // The view paints every pixel itself: no background is erased before a paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  view_.SetSize(width(), height());
  view_.OnRepaintRequest = [this] { update(); };
  view_.OnCursorRequest = [this](TCursor) { unsetCursor(); };  // every cursor of this program is the arrow
}

void TImage32Widget::SetViewSize(int width, int height) {
  setGeometry(0, 0, width, height);
  view_.SetSize(width, height);
}

void TImage32Widget::paintEvent(QPaintEvent*) {
  view_.Paint([this](const TBitmap32& buffer, const TRect& area) {
    // The buffer's own memory, shown as it is: the colour bytes are what RGB32 reads, the fourth
    // byte is ignored. No conversion and no copy besides the one onto the window.
    const QImage image(reinterpret_cast<uchar*>(const_cast<TColor32*>(buffer.Bits())), buffer.Width(),
                       buffer.Height(), buffer.Width() * static_cast<qsizetype>(sizeof(TColor32)),
                       QImage::Format_RGB32);
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(area.Left, area.Top), image, QRect(area.Left, area.Top, area.Width(), area.Height()));
  });
}

void TImage32Widget::resizeEvent(QResizeEvent*) { view_.SetSize(width(), height()); }

void TImage32Widget::mousePressEvent(QMouseEvent* event) {
  const std::optional<TMouseButton> button = ViewButton(event->button());
  if (!button) return;
  if (*button == mbLeft) click_pending_ = true;
  const QPoint p = ViewPoint(event);
  view_.MouseDown(*button, ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

// Qt sends the second press of a double click as this event: the view gets its double click and
// then the press, marked as a double click.
void TImage32Widget::mouseDoubleClickEvent(QMouseEvent* event) {
  const std::optional<TMouseButton> button = ViewButton(event->button());
  if (!button) return;
  if (*button == mbLeft) {
    click_pending_ = false;
    view_.DblClick();
  }
  const QPoint p = ViewPoint(event);
  view_.MouseDown(*button, ShiftStateOf(event->modifiers(), event->buttons()) | ssDouble, p.x(), p.y());
}

void TImage32Widget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = ViewPoint(event);
  view_.MouseMove(ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TImage32Widget::mouseReleaseEvent(QMouseEvent* event) {
  const std::optional<TMouseButton> button = ViewButton(event->button());
  if (!button) return;
  const QPoint p = ViewPoint(event);
  // As the platform control does it: the click first, then the release.
  if (*button == mbLeft && click_pending_) {
    click_pending_ = false;
    if (rect().contains(p)) view_.Click();
  }
  view_.MouseUp(*button, ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TImage32Widget::leaveEvent(QEvent*) { view_.MouseLeave(); }

}  // namespace plv
