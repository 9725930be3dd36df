/*
 * Implements the same socket calls on Winsock. StartSocketLayer must run before the other calls
 * and EndSocketLayer after the last of them, since Winsock works only between the two. Sockets
 * travel as int and are cast back to SOCKET for each call.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "directory/socket_layer.h"
#include "directory/socket_port.h"

void StartSocketLayer() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

void EndSocketLayer() { WSACleanup(); }

bool LookUpIpv4(const std::string& host, uint32_t& address) {
  in_addr parsed{};
  if (inet_pton(AF_INET, host.c_str(), &parsed) == 1) {
    address = parsed.s_addr;
    return true;
  }
  const hostent* found = gethostbyname(host.c_str());
  // The type check comes before the cast to in_addr. The hostent belongs to Winsock, so the
  // address is copied out and nothing is freed.
  if (!found || found->h_addrtype != AF_INET || !found->h_addr_list[0]) return false;
  address = reinterpret_cast<const in_addr*>(found->h_addr_list[0])->s_addr;
  return true;
}

int ConnectIpv4(uint32_t address, uint16_t port) {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  peer.sin_addr.s_addr = address;
  SOCKET handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (handle == INVALID_SOCKET) return -1;
  // FIONBIO is set after connect, which therefore blocks until the connection is made or refused.
  u_long nonBlocking = 1;
  if (connect(handle, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 &&
      ioctlsocket(handle, FIONBIO, &nonBlocking) == 0) {
    return static_cast<int>(handle);
  }
  closesocket(handle);
  return -1;
}

// At the end of a stream WSAPoll reports POLLHUP without POLLRDNORM: that is readable too, and
// the receive then says the stream has ended.
SocketWait WaitUntilReadable(int socket, int timeoutMs) {
  WSAPOLLFD watch{static_cast<SOCKET>(socket), POLLRDNORM, 0};
  int ready = WSAPoll(&watch, 1, timeoutMs);
  // An error on the socket also counts as ready; the receive that follows then returns it.
  if (ready > 0) return SocketWait::Ready;
  return ready == 0 ? SocketWait::TimedOut : SocketWait::Failed;
}

long SendSome(int socket, const char* bytes, size_t size) {
  // A full send buffer gives SOCKET_ERROR, which is -1, so SendRequest pauses and tries again.
  return send(static_cast<SOCKET>(socket), bytes, static_cast<int>(size), 0);
}

long ReceiveSome(int socket, char* into, size_t most) {
  return recv(static_cast<SOCKET>(socket), into, static_cast<int>(most), 0);
}

void CloseSocket(int socket) { closesocket(static_cast<SOCKET>(socket)); }
