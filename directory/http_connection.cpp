#include "directory/http_connection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace {

int64_t WholeSeconds() {
  auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(sinceStart).count();
}

// A dotted IPv4 address as it stands, any other host by its first IPv4 address.
bool FindAddress(const std::string& host, in_addr& address) {
  if (inet_pton(AF_INET, host.c_str(), &address) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
  bool any = found != nullptr;
  if (any) address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return any;
}

// A signal during connect() leaves the connection being made; wait for its outcome.
bool FinishInterruptedConnect(int socket) {
  pollfd watch{socket, POLLOUT, 0};
  while (poll(&watch, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// True once something can be read, or the connection has ended or failed; false when the limit
// ran out first.
bool WaitForData(int socket, int limitSeconds) {
  const int64_t began = WholeSeconds();
  pollfd watch{socket, POLLIN, 0};
  for (int timeoutMs = 0;; timeoutMs = PollIntervalMs) {
    int ready = poll(&watch, 1, timeoutMs);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
    if (WholeSeconds() - began >= limitSeconds) return false;
  }
}

}  // namespace

int OpenConnection(const UrlParts& parts) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(parts.port);
  if (!FindAddress(parts.host, address.sin_addr)) return -1;
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return -1;
  bool connected =
      connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
      (errno == EINTR && FinishInterruptedConnect(socket));
  if (connected) return socket;
  close(socket);
  return -1;
}

// The rest goes out after a partial send; a failed send is tried again a little later.
bool SendRequest(int socket, std::string_view request) {
  const int64_t began = WholeSeconds();
  for (;;) {
    ssize_t sent = send(socket, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) request.remove_prefix(static_cast<size_t>(sent));
    if (request.empty()) return true;
    if (WholeSeconds() - began >= SendLimitSeconds) return false;
    if (sent <= 0) std::this_thread::sleep_for(SendRetryDelay);
  }
}

size_t ReadPiece(int socket, char* into, size_t most, int limitSeconds) {
  if (!WaitForData(socket, limitSeconds)) return 0;
  ssize_t got;
  do {
    got = recv(socket, into, most, 0);
  } while (got < 0 && errno == EINTR);
  return got > 0 ? static_cast<size_t>(got) : 0;
}
