#include "app/application.h"

#include "platform/error.h"
#include "window/message_box.h"

namespace plv {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
