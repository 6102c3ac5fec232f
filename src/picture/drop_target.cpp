/*
 * Turns a widget's drag-and-drop events into two callbacks through an event filter installed by
 * Attach. Enter and move events are accepted as a copy only when the drag carries local file URLs,
 * which fires OnDragOver; a drop with such files is accepted and then passed to OnDrop.
 */
#include "picture/drop_target.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace plv {

namespace {

std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (data == nullptr) return files;
  for (const QUrl& url : data->urls()) {
    // Non-file URLs (web links and the like) are skipped, so a drag of only those counts as empty.
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  }
  return files;
}

}  // namespace

void TDropFileTarget::Attach(QWidget& widget) {
  // Detaching first keeps at most one widget watched and undoes its accept-drops flag.
  Detach();
  target_ = &widget;
  widget.setAcceptDrops(true);
  widget.installEventFilter(this);
}

void TDropFileTarget::Detach() {
  if (target_ == nullptr) return;
  target_->removeEventFilter(this);
  target_->setAcceptDrops(false);
  target_ = nullptr;
}

bool TDropFileTarget::eventFilter(QObject* watched, QEvent* event) {
  // Events of other objects pass through untouched.
  if (watched != target_) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // The cast covers both cases because Qt's enter event is derived from its move event.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (LocalFiles(drag->mimeData()).empty()) {
        // Ignoring the enter event makes Qt refuse the drag, so no drop follows and the no-drop
        // cursor shows.
        drag->ignore();
        return true;
      }
      if (OnDragOver) OnDragOver();
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::vector<std::string> files = LocalFiles(drop->mimeData());
      if (files.empty()) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      // The callback runs after acceptance, so the source already sees a copy when it starts.
      if (OnDrop) OnDrop(files);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace plv
