/*
 * Answers a single HTTP client on a loopback socket from a thread of its own. The constructor
 * binds and listens before it starts that thread, so a client may connect as soon as Listening is
 * true. The thread sets looked_ without a lock, and Looked joins it before reading the flag.
 */
#include "tests/shell/watching_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

WatchingServer::WatchingServer(std::string response, std::function<void()> look, uint16_t port)
    : response_(std::move(response)), look_(std::move(look)) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int reuse = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  // getsockname writes the bound port back into address, which matters when port is 0. On failure
  // listener_ stays -1 and no thread starts.
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) close(listener);
    return;
  }
  listener_ = listener;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

WatchingServer::~WatchingServer() {
  // The join comes first because Serve may still be using the listener.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::string WatchingServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool WatchingServer::Looked() {
  if (thread_.joinable()) thread_.join();
  return looked_;
}

void WatchingServer::Serve() {
  pollfd waiting{listener_, POLLIN, 0};
  if (poll(&waiting, 1, 10000) != 1) return;
  int client = accept(listener_, nullptr, nullptr);
  if (client < 0) return;
  std::string request;
  char buffer[512];
  pollfd reading{client, POLLIN, 0};
  // Searching the whole text finds a blank line split between two reads. A timeout or a closed
  // connection also ends the loop, and the look still runs.
  while (request.find("\r\n\r\n") == std::string::npos && poll(&reading, 1, 10000) == 1) {
    ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<size_t>(got));
  }
  look_();
  looked_ = true;
  // With MSG_NOSIGNAL, a client that has gone causes an error instead of a SIGPIPE.
  send(client, response_.data(), response_.size(), MSG_NOSIGNAL);
  close(client);
}
