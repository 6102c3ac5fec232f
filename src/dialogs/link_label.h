#pragma once

#include <QLabel>

#include <functional>

namespace plv {

// A label that is a link: blue, underlined, the hand cursor over it; a click (left button pressed
// and released over it) runs OnClick.
class TLinkLabel : public QLabel {
 public:
  TLinkLabel(const QString& text, QWidget* parent);

  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace plv
