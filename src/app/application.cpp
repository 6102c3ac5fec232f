#include "app/application.h"

#include "platform/error.h"
#include "window/message_box.h"

namespace plv {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The main window is a tool window, which Qt does not count: left to itself, Qt would end the
  // program when the last message box, dialog or tips window closes. The program ends only when
  // its main window closes (closeEvent).
  setQuitOnLastWindowClosed(false);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

void HandleException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const SilentAbort&) {
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
  } catch (...) {
    ShowErrorMessage("Unknown error");
  }
}

}  // namespace plv
