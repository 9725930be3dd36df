/*
 * Implements the socket calls on POSIX: a host becomes an IPv4 address, the address a connected
 * socket, and that socket is then polled, read and written without blocking. A receive with no
 * data waiting returns -1 just as an error does, so a caller waits with WaitUntilReadable first.
 * Signals that interrupt a call are absorbed here and do not end a download.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "directory/socket_layer.h"
#include "directory/socket_port.h"

namespace {

// A signal during connect() leaves the connection being made; wait for its outcome.
bool FinishInterruptedConnect(int socket) {
  pollfd watch{socket, POLLOUT, 0};
  while (poll(&watch, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  // Writable only means the attempt is over; SO_ERROR tells whether it succeeded.
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

}  // namespace

// A peer that closes early must end a send with an error, not the process with SIGPIPE.
void StartSocketLayer() { std::signal(SIGPIPE, SIG_IGN); }

void EndSocketLayer() {}

bool LookUpIpv4(const std::string& host, uint32_t& address) {
  in_addr parsed{};
  if (inet_pton(AF_INET, host.c_str(), &parsed) == 1) {
    address = parsed.s_addr;
    return true;
  }
  addrinfo hints{};
  // Restricting the lookup to AF_INET is what makes the sockaddr_in cast below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
  bool any = found != nullptr;
  if (any) address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return any;
}

int ConnectIpv4(uint32_t address, uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  // The address is already in network order; only the port needs htons.
  peer.sin_addr.s_addr = address;
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return -1;
  bool connected = connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 ||
                   (errno == EINTR && FinishInterruptedConnect(socket));
  // Non-blocking mode is set only after connecting, so connect itself waits for the outcome and
  // does not return EINPROGRESS.
  if (connected && fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK) == 0) return socket;
  close(socket);
  return -1;
}

SocketWait WaitUntilReadable(int socket, int timeoutMs) {
  pollfd watch{socket, POLLIN, 0};
  int ready = poll(&watch, 1, timeoutMs);
  if (ready > 0) return SocketWait::Ready;
  // An interrupted poll counts as a timeout, so the caller's loop checks its own time limit and
  // polls again.
  return ready == 0 || errno == EINTR ? SocketWait::TimedOut : SocketWait::Failed;
}

long SendSome(int socket, const char* bytes, size_t size) { return send(socket, bytes, size, MSG_NOSIGNAL); }

long ReceiveSome(int socket, char* into, size_t most) {
  ssize_t got;
  do {
    got = recv(socket, into, most, 0);
  } while (got < 0 && errno == EINTR);
  return got;
}

void CloseSocket(int socket) { close(socket); }
