#include "tests/support/generated_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SliceMs = 50;  // how soon Stop() is noticed by any wait
constexpr auto AcceptWait = std::chrono::seconds(20);
constexpr auto RequestWait = std::chrono::seconds(10);
constexpr auto StallWait = std::chrono::seconds(15);  // a client that reads nothing is given up
constexpr size_t SendSize = 1 << 16;

// Waits for events on fd in slices until the deadline or a stop. True when they came.
bool WaitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>& stopping) {
  while (!stopping && Clock::now() < deadline) {
    pollfd entry{fd, events, 0};
    int ready = poll(&entry, 1, SliceMs);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

}  // namespace

GeneratedServer::GeneratedServer(GeneratedResponse response, uint16_t port)
    : response_(std::move(response)) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return;
  }
  listener_ = fd;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread(&GeneratedServer::Run, this);
}

GeneratedServer::~GeneratedServer() { Stop(); }

std::string GeneratedServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void GeneratedServer::Stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
}

bool GeneratedServer::SendAll(int client, std::string_view bytes, bool body) {
  while (!bytes.empty()) {
    if (!WaitFor(client, POLLOUT, Clock::now() + StallWait, stopping_)) return false;
    ssize_t sent = send(client, bytes.data(), std::min(bytes.size(), SendSize), MSG_NOSIGNAL);
    if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
    if (body) bodySent_ += static_cast<uint64_t>(sent);
  }
  return true;
}

void GeneratedServer::Run() {
  if (!WaitFor(listener_, POLLIN, Clock::now() + AcceptWait, stopping_)) return;
  int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (client < 0) return;
  std::string request;
  auto requestDeadline = Clock::now() + RequestWait;
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 &&
         WaitFor(client, POLLIN, requestDeadline, stopping_)) {
    char bytes[4096];
    ssize_t got = recv(client, bytes, sizeof bytes, 0);
    if (got <= 0) break;
    request.append(bytes, static_cast<size_t>(got));
  }
  bool going = SendAll(client, response_.head, false) && SendAll(client, response_.prefix, true);
  for (uint64_t n = 0; going && n < response_.repeats; ++n) going = SendAll(client, response_.piece, true);
  if (going) SendAll(client, response_.suffix, true);
  // The client sees the end of the stream and closes in its own time.
  shutdown(client, SHUT_WR);
  auto drainDeadline = Clock::now() + StallWait;
  while (WaitFor(client, POLLIN, drainDeadline, stopping_)) {
    char bytes[4096];
    if (recv(client, bytes, sizeof bytes, 0) <= 0) break;
  }
  close(client);
}
