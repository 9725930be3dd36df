#pragma once
// The socket calls that differ between POSIX and Winsock, for the tests' loopback servers and
// probes; the servers' logic is one source. Sockets are ints, as in the program's own port.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <cstdint>
#include <cstring>
#include <string>

namespace test_sockets {

inline sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

#ifdef _WIN32
inline int OpenTcp() { return static_cast<int>(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)); }
inline int Accept(int listener) { return static_cast<int>(accept(static_cast<SOCKET>(listener), nullptr, nullptr)); }
inline void CloseTcp(int socket) { closesocket(static_cast<SOCKET>(socket)); }
inline bool SetNonBlocking(int socket) {
  u_long on = 1;
  return ioctlsocket(static_cast<SOCKET>(socket), FIONBIO, &on) == 0;
}
// WSAPoll reports the peer's end as POLLHUP alone; a reader wants that as readable.
inline int WaitReady(int socket, short events, int timeoutMs) {
  WSAPOLLFD watch{static_cast<SOCKET>(socket), static_cast<short>(events == POLLIN ? POLLRDNORM : POLLWRNORM), 0};
  return WSAPoll(&watch, 1, timeoutMs);
}
// True when a failed call is worth trying again: nothing was ready yet.
inline bool OnlyNotReady() { return WSAGetLastError() == WSAEWOULDBLOCK || WSAGetLastError() == WSAEINTR; }
inline std::string LastError() { return "Winsock error " + std::to_string(WSAGetLastError()); }
constexpr int NoSignal = 0;
constexpr int ShutWrite = SD_SEND;
constexpr int ShutBoth = SD_BOTH;
using AddressSize = int;
// Winsock needs its start in every process that uses it, tests included.
struct Started {
  Started() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~Started() { WSACleanup(); }
};
inline void EnsureStarted() { static Started started; }
#else
inline int OpenTcp() { return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
inline int Accept(int listener) { return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }
inline void CloseTcp(int socket) { close(socket); }
inline bool SetNonBlocking(int socket) { return fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK) == 0; }
inline int WaitReady(int socket, short events, int timeoutMs) {
  pollfd watch{socket, events, 0};
  int ready = poll(&watch, 1, timeoutMs);
  return ready < 0 && errno == EINTR ? 0 : ready;
}
inline bool OnlyNotReady() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED; }
inline std::string LastError() { return std::strerror(errno); }
constexpr int NoSignal = MSG_NOSIGNAL;
constexpr int ShutWrite = SHUT_WR;
constexpr int ShutBoth = SHUT_RDWR;
using AddressSize = socklen_t;
inline void EnsureStarted() {}
#endif

// A non-blocking listener on 127.0.0.1:port (0: any free port), or -1 with error saying why.
inline int ListenOnLoopback(uint16_t port, uint16_t& bound, std::string& error) {
  EnsureStarted();
  int listener = OpenTcp();
  if (listener < 0 || !SetNonBlocking(listener)) {
    error = "socket: " + LastError();
    if (listener >= 0) CloseTcp(listener);
    return -1;
  }
  int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address = Loopback(port);
  AddressSize size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    error = "listening on 127.0.0.1:" + std::to_string(port) + ": " + LastError();
    CloseTcp(listener);
    return -1;
  }
  bound = ntohs(address.sin_port);
  return listener;
}

}  // namespace test_sockets
