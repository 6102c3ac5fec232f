#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

namespace plv {

// One running instance per user. A running instance listens on a local socket in the abstract
// namespace named after its window class and the user id: nothing is left on disk, so a killed
// instance leaves nothing stale behind, and a second listener on a live name fails.
//
// Both sides check that the peer runs as the same user: abstract names have no access rights.
// Protocol: the newer instance connects and sends "close\n"; the running one closes its main
// window (which ends it) and answers "closed\n".
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // "Pale Lumen Vista-UID".
  static QString ServerName();

  // Asks the running instance to close, lets pending messages run, waits 700 ms and asks again,
  // until no instance of this user answers the connection. With PLV_ECHO_SINGLE_INSTANCE set, the
  // number of such passes is written to stderr.
  static void CloseRunningInstances();

  // Starts answering close requests, each handled by on_close. False when another instance holds
  // the name (it started in the meantime).
  bool Listen(std::function<void()> on_close);

  // Stops answering: a newer instance that asks again finds no instance, as it would find no
  // window once the main window is gone.
  void StopListening();

 private:
  void Answer(class QLocalSocket* socket);

  QLocalServer server_;
  std::function<void()> on_close_;
};

}  // namespace plv
