// The program entry: one instance per user, the program folders, the main window and the event loop.

#include <QGuiApplication>
#include <QScreen>

#include "app/application.h"
#include "app/platform_services.h"
#include "app/program_folders.h"
#include "app/settings.h"
#include "app/single_instance.h"
#include "platform/executable.h"
#include "platform/screen.h"
#include "window/main_window.h"
#include "window/message_box.h"

namespace plv {

namespace {

// Two instances that start at the same moment both find no other; the one that loses the race
// for the name asks the winner to close. A name held by another user's program is not ours to
// wait for: after a few rounds the program runs without it.
constexpr int kClaimRounds = 5;

int Main(int argc, char** argv) {
  TApplication application(argc, argv);
  SetProcessMessagesHandler([] { QCoreApplication::processEvents(); });
  SetPrimaryScreenSource([] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? TScreenSize{screen->geometry().width(), screen->geometry().height()} : TScreenSize{};
  });
  SetProgramIdentity(ExecutablePath());
  // Qt has taken its own options out of the arguments by now.
  std::vector<std::string> arguments;
  for (const QString& argument : QCoreApplication::arguments().mid(1)) arguments.push_back(argument.toStdString());
  SetProgramArguments(std::move(arguments));

  TfrmMain* main_window = nullptr;
  SingleInstance instance;
  bool close_requested = false;
  const auto close_request = [&main_window, &instance, &close_requested] {
    close_requested = true;
    instance.StopListening();
    if (main_window != nullptr) {
      main_window->close();
    } else {
      QCoreApplication::exit(0);
    }
  };
  for (int round = 0; round < kClaimRounds; ++round) {
    SingleInstance::CloseRunningInstances();
    if (instance.Listen(close_request)) break;
  }

  if (!EstablishAppDataFolder()) {
    ShowMessage("Cannot establish Roaming Application Data folder!");
    return 1;
  }

  // For outside readers only; when the store refuses it, the error is shown and the program goes on.
  RunGuarded([] { WriteRegString(SettingsKey, "ProgramLocation", ExecutableFile()); });

  TfrmMain frmMain;
  main_window = &frmMain;
  RunGuarded([&frmMain] { frmMain.FormCreate(); });
  // A newer instance may ask this one to close while start-up waits in a message box; the event
  // loop then ends before it ever ran, and must not start.
  if (close_requested) return 0;
  if (!frmMain.isVisible()) {
    frmMain.show();
    frmMain.raise();
    frmMain.activateWindow();
  }
  const int result = TApplication::exec();
  main_window = nullptr;
  return result;
}

}  // namespace

}  // namespace plv

int main(int argc, char** argv) { return plv::Main(argc, argv); }
