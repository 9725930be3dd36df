#include "directory/http_connection.h"

#include <chrono>
#include <thread>

#include "directory/http_limits.h"
#include "directory/socket_port.h"

namespace {

int64_t WholeSeconds() {
  auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(sinceStart).count();
}

// True once something can be read, or the connection has ended or failed; false when the limit
// ran out first.
bool WaitForData(int socket, int limitSeconds) {
  const int64_t began = WholeSeconds();
  for (int timeoutMs = 0;; timeoutMs = PollIntervalMs) {
    SocketWait wait = WaitUntilReadable(socket, timeoutMs);
    if (wait == SocketWait::Ready) return true;
    if (wait == SocketWait::Failed) return false;
    if (WholeSeconds() - began >= limitSeconds) return false;
  }
}

}  // namespace

int OpenConnection(const UrlParts& parts) {
  uint32_t address = 0;
  return LookUpIpv4(parts.host, address) ? ConnectIpv4(address, parts.port) : -1;
}

// The rest goes out after a partial send; a failed send is tried again a little later.
bool SendRequest(int socket, std::string_view request) {
  const int64_t began = WholeSeconds();
  for (;;) {
    long sent = SendSome(socket, request.data(), request.size());
    if (sent > 0) request.remove_prefix(static_cast<size_t>(sent));
    if (request.empty()) return true;
    if (WholeSeconds() - began >= SendLimitSeconds) return false;
    if (sent <= 0) std::this_thread::sleep_for(SendRetryDelay);
  }
}

size_t ReadPiece(int socket, char* into, size_t most, int limitSeconds) {
  if (!WaitForData(socket, limitSeconds)) return 0;
  long got = ReceiveSome(socket, into, most);
  return got > 0 ? static_cast<size_t>(got) : 0;
}
