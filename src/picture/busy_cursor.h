#pragma once

#include <QApplication>
#include <QCursor>

namespace plv {

// The busy cursor over the whole application while the object lives; the previous cursor comes
// back on every exit, errors included.
class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace plv
