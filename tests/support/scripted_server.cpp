#include "tests/support/scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace loopback {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds StopCheckInterval(20);  // how soon Stop() is noticed by any wait
constexpr milliseconds WriteWait(10000);  // a client that reads nothing for this long is given up
constexpr std::string_view RequestEnd = "\r\n\r\n";

}  // namespace

Step Write(std::string bytes) { return {Step::Kind::Write, std::move(bytes), 0}; }
Step Pause(int milliseconds) { return {Step::Kind::Pause, {}, milliseconds}; }
Step HoldOpen(int milliseconds) { return {Step::Kind::HoldOpen, {}, milliseconds}; }
Step Close() { return {Step::Kind::Close, {}, 0}; }

ScriptedServer::ScriptedServer(std::vector<Step> script, ServerOptions options)
    : script_(std::move(script)), options_(options) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return;
  }
  int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(options_.port);
  socklen_t size = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    error_ =
        "listening on 127.0.0.1:" + std::to_string(options_.port) + ": " + std::strerror(errno);
    close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(address.sin_port);
  listening_ = true;
  thread_ = std::thread(&ScriptedServer::Run, this);
}

ScriptedServer::~ScriptedServer() { Stop(); }

std::string ScriptedServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

const std::vector<ServedConnection>& ScriptedServer::Finish() {
  if (thread_.joinable()) thread_.join();
  return served_;
}

void ScriptedServer::Stop() {
  stopping_ = true;
  Finish();
}

void ScriptedServer::Run() {
  while (static_cast<int>(served_.size()) < options_.connections) {
    if (!WaitFor(listener_, POLLIN, Clock::now() + milliseconds(options_.acceptWaitMs))) break;
    int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0 && (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED)) continue;
    if (client < 0) break;
    ServedConnection record;
    Serve(client, record);
    close(client);
    served_.push_back(std::move(record));
  }
  // Later clients are refused at once instead of waiting in the backlog.
  close(listener_);
  listener_ = -1;
}

void ScriptedServer::Serve(int client, ServedConnection& record) {
  ReadFrom(client, record, milliseconds(options_.requestWaitMs), ReadGoal::RequestEnd);
  record.scriptSent = true;
  for (const Step& step : script_) {
    if (stopping_ || step.kind == Step::Kind::Close) break;
    if (step.kind == Step::Kind::Write && !SendAll(client, step.bytes)) {
      record.scriptSent = false;
      break;
    }
    if (step.kind == Step::Kind::Pause) {
      ReadFrom(client, record, milliseconds(step.milliseconds), ReadGoal::Time);
    }
    if (step.kind == Step::Kind::HoldOpen) {
      ReadFrom(client, record, milliseconds(step.milliseconds), ReadGoal::ClientClose);
    }
  }
  shutdown(client, SHUT_WR);
  ReadFrom(client, record, milliseconds(options_.drainWaitMs), ReadGoal::ClientClose);
}

// Records what the client sends until the goal is reached or the limit has passed. Once the
// client has closed nothing more can come, so every goal ends there.
void ScriptedServer::ReadFrom(int client, ServedConnection& record, milliseconds limit,
                              ReadGoal goal) {
  const auto deadline = Clock::now() + limit;
  while (!record.clientClosed && !(goal == ReadGoal::RequestEnd && record.requestEnded)) {
    if (!WaitFor(client, POLLIN, deadline)) return;
    char piece[4096];
    ssize_t got = recv(client, piece, sizeof piece, MSG_DONTWAIT);
    if (got > 0) {
      record.received.append(piece, static_cast<size_t>(got));
      record.requestEnded = record.received.find(RequestEnd) != std::string::npos;
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      record.clientClosed = true;
    }
  }
}

bool ScriptedServer::SendAll(int client, std::string_view bytes) {
  while (!bytes.empty()) {
    if (!WaitFor(client, POLLOUT, Clock::now() + WriteWait)) return false;
    ssize_t sent = send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<size_t>(sent));
    } else if (sent < 0 && errno != EINTR && errno != EAGAIN) {
      return false;
    }
  }
  return true;
}

// True once fd is ready for events; false when the deadline passed or Stop() was called.
bool ScriptedServer::WaitFor(int fd, short events, Clock::time_point deadline) {
  pollfd watch{fd, events, 0};
  while (!stopping_) {
    auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    int ready = poll(&watch, 1, static_cast<int>(std::min(left, StopCheckInterval).count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

}  // namespace loopback
