#pragma once

#include <QApplication>

#include <exception>
#include <utility>

namespace plv {

// The application object with the central error handler: an error that an event handler does not
// catch is shown in a message box (caption AppTitle, the error icon), the event is abandoned and
// the event loop goes on. A SilentAbort is not shown.
class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error the way the central error handler does.
void HandleException(const std::exception_ptr& error);

// Runs work outside event dispatch (the start-up sequence) under the central error handler.
// Returns false when it ended in an error.
template <typename Work>
bool RunGuarded(Work&& work) {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

}  // namespace plv
