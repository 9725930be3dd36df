/*
 * Plays a fixed script of writes, pauses and closes to a set number of clients, one after another,
 * and records what each of them sent. Run does this on the server's own thread: it accepts a
 * client, Serve reads the request, carries out the steps and drains the connection, and the record
 * goes into served_. Waits pass through WaitFor, which also notices stopping_. Finish lets the
 * thread run out by itself and Stop cuts it short; both join it, so the records are complete when
 * Finish returns them.
 */
#include "tests/support/scripted_server.h"

#include <algorithm>

#include "tests/support/test_sockets.h"

namespace loopback {

namespace ts = test_sockets;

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
  listener_ = ts::ListenOnLoopback(options_.port, port_, error_);
  if (listener_ < 0) return;
  listening_ = true;
  thread_ = std::thread(&ScriptedServer::Run, this);
}

ScriptedServer::~ScriptedServer() { Stop(); }

std::string ScriptedServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

const std::vector<ServedConnection>& ScriptedServer::Finish() {
  // The thread is not joinable when listening failed or after an earlier join, so repeated calls
  // just return the records.
  if (thread_.joinable()) thread_.join();
  return served_;
}

void ScriptedServer::Stop() {
  stopping_ = true;
  Finish();
}

void ScriptedServer::Run() {
  while (static_cast<int>(served_.size()) < options_.connections) {
    // The accept limit starts afresh for each client; when it passes with nobody there, the server
    // ends with fewer records than connections.
    if (!WaitFor(listener_, POLLIN, Clock::now() + milliseconds(options_.acceptWaitMs))) break;
    int client = ts::Accept(listener_);
    if (client < 0 && ts::OnlyNotReady()) continue;
    if (client < 0) break;
    // A client whose socket cannot be made non-blocking still leaves an empty record and counts as
    // served.
    ServedConnection record;
    if (ts::SetNonBlocking(client)) Serve(client, record);
    ts::CloseTcp(client);
    served_.push_back(std::move(record));
  }
  // Later clients are refused at once instead of waiting in the backlog.
  ts::CloseTcp(listener_);
  listener_ = -1;
}

void ScriptedServer::Serve(int client, ServedConnection& record) {
  // The script starts even when no complete request came in time; requestEnded in the record tells
  // the two cases apart.
  ReadFrom(client, record, milliseconds(options_.requestWaitMs), ReadGoal::RequestEnd);
  record.scriptSent = true;
  for (const Step& step : script_) {
    if (stopping_ || step.kind == Step::Kind::Close) break;
    if (step.kind == Step::Kind::Write && !SendAll(client, step.bytes)) {
      record.scriptSent = false;
      break;
    }
    // Input is still recorded during a pause. A client that closes ends the pause early, and the
    // script goes on with its next step.
    if (step.kind == Step::Kind::Pause) {
      ReadFrom(client, record, milliseconds(step.milliseconds), ReadGoal::Time);
    }
    if (step.kind == Step::Kind::HoldOpen) {
      ReadFrom(client, record, milliseconds(step.milliseconds), ReadGoal::ClientClose);
    }
  }
  // Closes only the sending side, so the client sees the end of the data while what it still sends
  // can be recorded.
  shutdown(client, ts::ShutWrite);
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
    int got = static_cast<int>(recv(client, piece, sizeof piece, 0));
    if (got > 0) {
      record.received.append(piece, static_cast<size_t>(got));
      // The search covers all that was received so far, so an end split over two reads is found as
      // well.
      record.requestEnded = record.received.find(RequestEnd) != std::string::npos;
    } else if (got == 0 || !ts::OnlyNotReady()) {
      record.clientClosed = true;
    }
  }
}

bool ScriptedServer::SendAll(int client, std::string_view bytes) {
  while (!bytes.empty()) {
    // The limit starts afresh for each send, so it bounds the client's silence and not the whole
    // transfer.
    if (!WaitFor(client, POLLOUT, Clock::now() + WriteWait)) return false;
    int sent = static_cast<int>(send(client, bytes.data(), static_cast<int>(bytes.size()), ts::NoSignal));
    if (sent > 0) {
      bytes.remove_prefix(static_cast<size_t>(sent));
    } else if (sent < 0 && !ts::OnlyNotReady()) {
      return false;
    }
  }
  return true;
}

// True once fd is ready for events; false when the deadline passed or Stop() was called.
bool ScriptedServer::WaitFor(int fd, short events, Clock::time_point deadline) {
  while (!stopping_) {
    // Rounding up turns a remainder of 0.4 ms into a wait of 1 ms, where rounding down would give
    // up early. With 300 ms left, one slice is 20 ms, and then stopping_ is looked at again.
    auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    int ready = ts::WaitReady(fd, events, static_cast<int>(std::min(left, StopCheckInterval).count()));
    if (ready > 0) return true;
    if (ready < 0) return false;
  }
  return false;
}

}  // namespace loopback
