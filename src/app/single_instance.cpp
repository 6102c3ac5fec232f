#include "app/single_instance.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QThread>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace plv {

namespace {

constexpr int kPassPauseMs = 700;
constexpr int kConnectTimeoutMs = 1000;
// A running instance answers within a moment; one that hangs is asked again on the next pass.
constexpr int kAnswerTimeoutMs = 10000;
constexpr char kCloseRequest[] = "close\n";
constexpr char kCloseAnswer[] = "closed\n";

// Abstract socket names carry no access rights: only a peer of the same user counts.
bool PeerIsSameUser(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  const auto fd = static_cast<int>(socket.socketDescriptor());
  return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// Sends one close request and waits for the answer or for the other side to go away.
// False when no instance listens.
bool AskToClose() {
  QLocalSocket socket;
  socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  socket.connectToServer(SingleInstance::ServerName());
  if (!socket.waitForConnected(kConnectTimeoutMs) || !PeerIsSameUser(socket)) return false;
  socket.write(kCloseRequest);
  socket.waitForBytesWritten(kConnectTimeoutMs);
  while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState) {
    if (!socket.waitForReadyRead(kAnswerTimeoutMs)) break;
  }
  socket.abort();
  return true;
}

}  // namespace

QString SingleInstance::ServerName() {
  return QStringLiteral("Pale Lumen Vista-") + QString::number(getuid());
}

void SingleInstance::CloseRunningInstances() {
  int passes = 0;
  while (AskToClose()) {
    ++passes;
    QCoreApplication::processEvents();
    QThread::msleep(kPassPauseMs);
  }
  // For the end-to-end tests: which way the start went, instead of how long it took.
  if (std::getenv("PLV_ECHO_SINGLE_INSTANCE") != nullptr) {
    std::fprintf(stderr, "single instance: %d passes waiting for running instances to close\n", passes);
  }
}

bool SingleInstance::Listen(std::function<void()> on_close) {
  on_close_ = std::move(on_close);
  server_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
  if (!server_.listen(ServerName())) return false;
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      if (!PeerIsSameUser(*socket)) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(socket); });
      if (socket->canReadLine()) Answer(socket);
    }
  });
  return true;
}

void SingleInstance::StopListening() { server_.close(); }

void SingleInstance::Answer(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    if (socket->readLine() != kCloseRequest) continue;
    if (on_close_) on_close_();
    socket->write(kCloseAnswer);
    // The answer must leave before this instance's event loop ends.
    socket->waitForBytesWritten(kConnectTimeoutMs);
  }
}

}  // namespace plv
