/*
 * Serves one client a response put together while it is sent, so a huge body needs no memory of
 * its size. The constructor opens the listener and starts Run, which accepts, reads the request,
 * sends the parts through SendAll and drains the client until it closes. The waits go through
 * WaitFor, which looks at stopping_ between slices. Stop joins the thread before it closes the
 * listener, because Run uses that socket.
 */
#include "tests/support/generated_server.h"

#include <algorithm>
#include <chrono>

#include "tests/support/test_sockets.h"

namespace {

namespace ts = test_sockets;

using Clock = std::chrono::steady_clock;

constexpr int SliceMs = 50;  // how soon Stop() is noticed by any wait
constexpr auto AcceptWait = std::chrono::seconds(20);
constexpr auto RequestWait = std::chrono::seconds(10);
constexpr auto StallWait = std::chrono::seconds(15);  // a client that reads nothing is given up
constexpr size_t SendSize = 1 << 16;

// Waits for events on fd in slices until the deadline or a stop. True when they came.
bool WaitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>& stopping) {
  while (!stopping && Clock::now() < deadline) {
    int ready = ts::WaitReady(fd, events, SliceMs);
    if (ready > 0) return true;
    if (ready < 0) return false;
  }
  return false;
}

}  // namespace

GeneratedServer::GeneratedServer(GeneratedResponse response) : response_(std::move(response)) {
  std::string error;
  listener_ = ts::ListenOnLoopback(0, port_, error);
  if (listener_ < 0) return;
  thread_ = std::thread(&GeneratedServer::Run, this);
}

GeneratedServer::~GeneratedServer() { Stop(); }

std::string GeneratedServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void GeneratedServer::Stop() {
  // A second call changes nothing, as the thread is no longer joinable and listener_ is -1; the
  // destructor relies on this after an explicit Stop.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ts::CloseTcp(listener_);
  listener_ = -1;
}

bool GeneratedServer::SendAll(int client, std::string_view bytes, bool body) {
  while (!bytes.empty()) {
    // The stall limit starts afresh for each send, so a slow client that keeps reading is served
    // to the end. With SendSize as the cap, 150000 bytes take at least three sends.
    if (!WaitFor(client, POLLOUT, Clock::now() + StallWait, stopping_)) return false;
    int sent = static_cast<int>(send(client, bytes.data(), static_cast<int>(std::min(bytes.size(), SendSize)), ts::NoSignal));
    if (sent < 0 && ts::OnlyNotReady()) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
    // The head is left out of the count: a prefix of 10 bytes, a piece of 1000 sent three times
    // and a suffix of 5 give 3015.
    if (body) bodySent_ += static_cast<uint64_t>(sent);
  }
  return true;
}

void GeneratedServer::Run() {
  if (!WaitFor(listener_, POLLIN, Clock::now() + AcceptWait, stopping_)) return;
  int client = ts::Accept(listener_);
  if (client < 0 || !ts::SetNonBlocking(client)) {
    if (client >= 0) ts::CloseTcp(client);
    return;
  }
  std::string request;
  // One deadline covers the whole request. The response is tried whatever ended the reading: the
  // empty line, the size limit, the time or a closed client.
  auto requestDeadline = Clock::now() + RequestWait;
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 &&
         WaitFor(client, POLLIN, requestDeadline, stopping_)) {
    char bytes[4096];
    int got = static_cast<int>(recv(client, bytes, sizeof bytes, 0));
    if (got <= 0) break;
    request.append(bytes, static_cast<size_t>(got));
  }
  bool going = SendAll(client, response_.head, false) && SendAll(client, response_.prefix, true);
  for (uint64_t n = 0; going && n < response_.repeats; ++n) going = SendAll(client, response_.piece, true);
  if (going) SendAll(client, response_.suffix, true);
  // The client sees the end of the stream and closes in its own time.
  shutdown(client, ts::ShutWrite);
  // Input left unread could turn the close into a reset and cost the client the end of the body.
  auto drainDeadline = Clock::now() + StallWait;
  while (WaitFor(client, POLLIN, drainDeadline, stopping_)) {
    char bytes[4096];
    if (recv(client, bytes, sizeof bytes, 0) <= 0) break;
  }
  ts::CloseTcp(client);
}
