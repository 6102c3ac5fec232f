#pragma once

#include <functional>
#include <memory>

namespace plv {

// One running instance per user. A newer instance asks the running one to close, lets pending
// messages run, waits 700 ms and asks again, until no instance answers; then it answers itself.
//
// Windows: a hidden top-level window of the class "Pale Lumen Vista", found with FindWindowA
// and sent WM_CLOSE (single_instance_win32.cpp).
// Linux: a local socket in the abstract namespace named after the window class and the user id:
// nothing is left on disk, so a killed instance leaves nothing stale behind, and a second
// listener on a live name fails. Both sides check that the peer runs as the same user, as
// abstract names have no access rights. The newer instance connects and sends "close\n"; the
// running one closes its main window (which ends it) and answers "closed\n".
class SingleInstance {
 public:
  SingleInstance();
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Asks every running instance of this user to close, 700 ms per pass, until none is left.
  // With PLV_ECHO_SINGLE_INSTANCE set, the number of such passes is written to stderr.
  static void CloseRunningInstances();

  // Starts answering close requests, each handled by on_close. False when another instance holds
  // the name (it started in the meantime).
  bool Listen(std::function<void()> on_close);

  // Stops answering: a newer instance that asks again finds no instance, as it would find no
  // window once the main window is gone.
  void StopListening();

 private:
  struct TListener;
  std::unique_ptr<TListener> listener_;
};

}  // namespace plv
