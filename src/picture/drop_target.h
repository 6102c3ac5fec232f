#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace plv {

// A drop target for files dragged from the desktop, attached to a widget: every drag that
// carries local files is offered the copy effect (and the copy cursor), and a drop hands over
// their paths in the order given. Drags of anything else are refused.
class TDropFileTarget : public QObject {
  Q_OBJECT

 public:
  explicit TDropFileTarget(QObject* parent = nullptr) : QObject(parent) {}

  // Accepts drops on the widget; Detach stops it.
  void Attach(QWidget& widget);
  void Detach();

  // A file drag enters or moves over the widget.
  std::function<void()> OnDragOver;
  // Files were dropped.
  std::function<void(const std::vector<std::string>& files)> OnDrop;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* target_ = nullptr;
};

}  // namespace plv
