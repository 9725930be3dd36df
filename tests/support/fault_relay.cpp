#include "tests/support/fault_relay.h"

#include <algorithm>

#include "tests/support/test_sockets.h"

namespace {

namespace ts = test_sockets;

using Clock = std::chrono::steady_clock;

constexpr int TickMs = 5;  // how soon any loop of the relay sees a new order or a stop
constexpr size_t PieceBytes = 64 * 1024;
// Bounds two waits: for a request that is to be answered 404, and for a refusal to take hold.
constexpr auto RequestLimit = std::chrono::seconds(1);

// The connect itself blocks; the socket becomes non-blocking only after it, because ReadWhatCame
// and SendWhatGoes loop until a call would have to wait.
int ConnectToServer(uint16_t port) {
  int server = ts::OpenTcp();
  sockaddr_in address = ts::Loopback(port);
  if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      !ts::SetNonBlocking(server)) {
    if (server >= 0) ts::CloseTcp(server);
    return -1;
  }
  return server;
}

// Lingering switched on with a time of zero makes the close send RST and drop unsent data, where a
// plain close would end the connection in order.
void ResetAndClose(int socket) {
  linger abort{};
  abort.l_onoff = 1;
  abort.l_linger = 0;
  setsockopt(socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
  ts::CloseTcp(socket);
}

// Appends what has come on the socket; false once its peer has closed or failed.
bool ReadWhatCame(int socket, std::string& into) {
  char piece[PieceBytes];
  for (;;) {
    int got = static_cast<int>(recv(socket, piece, sizeof piece, 0));
    if (got > 0) {
      into.append(piece, static_cast<size_t>(got));
      continue;
    }
    // A result of 0 is the peer's orderly close. Bytes that came before it are already in into, so
    // a false return does not mean there is nothing to pass on.
    return got < 0 && ts::OnlyNotReady();
  }
}

// Sends what the socket takes now of bytes and drops that from them; false once its peer is gone.
bool SendWhatGoes(int socket, std::string& bytes) {
  // What the socket does not take stays for the next call: of 1000 bytes with 600 taken, 400
  // remain and the result is still true.
  while (!bytes.empty()) {
    int put = static_cast<int>(send(socket, bytes.data(), static_cast<int>(bytes.size()), ts::NoSignal));
    if (put <= 0) return put < 0 && ts::OnlyNotReady();
    bytes.erase(0, static_cast<size_t>(put));
  }
  return true;
}

// Reads the player's request, sends answer and, where asked, holds the connection open until
// the relay stops, or the player goes.
void Answer(FaultRelay& relay, int player, std::string answer, bool holdOpen) {
  std::string request;
  auto until = Clock::now() + RequestLimit;
  while (request.find("\r\n\r\n") == std::string::npos && Clock::now() < until && !relay.stopping) {
    if (ts::WaitReady(player, POLLIN, TickMs) > 0 && !ReadWhatCame(player, request)) break;
  }
  bool open = true;
  while (!answer.empty() && open && !relay.stopping) {
    open = SendWhatGoes(player, answer);
    if (!answer.empty()) ts::WaitReady(player, POLLOUT, TickMs);
  }
  while (holdOpen && open && !relay.stopping) {
    if (ts::WaitReady(player, POLLIN, TickMs) > 0) open = ReadWhatCame(player, request);
  }
  ts::CloseTcp(player);
}

// Sends on what the server sent, up to the cut where the link has one.
bool SendOn(RelayLink& link) {
  if (link.cutAfter == 0) return SendWhatGoes(link.player, link.queued);
  std::string allowed = link.queued.substr(0, link.cutAfter - std::min(link.cutAfter, link.sent));
  size_t before = allowed.size();
  bool open = SendWhatGoes(link.player, allowed);
  link.sent += before - allowed.size();
  link.queued.erase(0, before - allowed.size());
  return open;
}

void PassOn(FaultRelay& relay, RelayLink& link) {
  std::string request;
  bool reset = false;
  for (;;) {
    bool stalled = false;
    {
      std::lock_guard<std::mutex> guard(relay.lock);
      if (link.closing || link.resetting) {
        reset = link.resetting;
        break;
      }
      stalled = Clock::now() < link.stallUntil;
    }
    if (relay.stopping) break;
    bool serverOpen = ReadWhatCame(link.server, link.queued);
    if (!ReadWhatCame(link.player, request) || !SendWhatGoes(link.server, request)) break;
    if (!stalled && !SendOn(link)) break;
    if (link.cutAfter > 0 && link.sent >= link.cutAfter) break;
    if (!serverOpen && link.queued.empty()) break;  // the server's end, passed on once all went out
    if (serverOpen) {
      ts::WaitReady(link.server, POLLIN, TickMs);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(TickMs));
    }
  }
  if (reset) {
    ResetAndClose(link.player);
  } else {
    // In order: what the server had sent goes on first.
    ReadWhatCame(link.server, link.queued);
    SendOn(link);
    ts::CloseTcp(link.player);
  }
  ts::CloseTcp(link.server);
  std::lock_guard<std::mutex> guard(relay.lock);
  relay.links.remove_if([&](const RelayLink& other) { return &other == &link; });
}

// Closes the listener while connections are to be refused and opens it again on the same port
// after; under the lock.
void FollowRefusal(FaultRelay& relay) {
  bool refuse = Clock::now() < relay.refuseUntil;
  // Acts only when the state changes, so one refusal period closes the listener once.
  if (refuse && !relay.refusing) {
    ts::CloseTcp(relay.listener);
    relay.listener = -1;
    relay.refusing = true;
  } else if (!refuse && relay.refusing) {
    std::string error;
    uint16_t bound = 0;
    relay.listener = ts::ListenOnLoopback(relay.port, bound, error);
    relay.refusing = relay.listener < 0;  // the port taken meanwhile: tried again at the next tick
  }
}

// Whether the connection taken now gets the relay's own answer; under the lock.
bool TakeAnswer(FaultRelay& relay) {
  if (relay.answersLeft > 0) {
    --relay.answersLeft;
    return true;
  }
  return Clock::now() < relay.answerUntil;
}

void TakeConnection(FaultRelay& relay, int player) {
  ++relay.accepted;
  std::lock_guard<std::mutex> guard(relay.lock);
  relay.acceptedAt.push_back(Clock::now());
  if (Clock::now() < relay.notFoundUntil) {
    ++relay.notFound;
    relay.threads.emplace_back(Answer, std::ref(relay), player, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n",
                               false);
    return;
  }
  if (TakeAnswer(relay)) {
    ++relay.answered;
    relay.threads.emplace_back(Answer, std::ref(relay), player, relay.answering.answer, relay.answering.holdOpen);
    return;
  }
  if (relay.answering.thenSwitch) relay.switched = true;
  int server = ConnectToServer(relay.switched ? relay.switchPort : relay.serverPort);
  if (server < 0) {
    ts::CloseTcp(player);
    return;
  }
  RelayLink& link = relay.links.emplace_back();
  link.player = player;
  link.server = server;
  if (relay.cutsLeft > 0) {
    --relay.cutsLeft;
    link.cutAfter = relay.answering.bytes;
  }
  relay.threads.emplace_back(PassOn, std::ref(relay), std::ref(link));
}

void AcceptConnections(FaultRelay& relay) {
  while (!relay.stopping) {
    int listener;
    {
      std::lock_guard<std::mutex> guard(relay.lock);
      FollowRefusal(relay);
      listener = relay.listener;
    }
    if (listener < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(TickMs));
      continue;
    }
    // A timeout returns to the top of the loop, where a stop or a new refusal is noticed.
    if (ts::WaitReady(listener, POLLIN, TickMs) <= 0) continue;
    int player = ts::Accept(listener);
    if (player < 0) continue;
    if (!ts::SetNonBlocking(player)) {
      ts::CloseTcp(player);
      continue;
    }
    TakeConnection(relay, player);
  }
}

}  // namespace

bool StartFaultRelay(FaultRelay& relay) {
  relay.stopping = false;
  std::string error;
  relay.listener = ts::ListenOnLoopback(0, relay.port, error);
  if (relay.listener < 0) return false;
  // The new thread may soon want to add to threads itself, so the lock is held while it is stored
  // there.
  std::lock_guard<std::mutex> guard(relay.lock);
  relay.threads.emplace_back(AcceptConnections, std::ref(relay));
  return true;
}

void StopFaultRelay(FaultRelay& relay) {
  relay.stopping = true;
  // The accepting thread may still add threads until it has seen the stop.
  std::vector<std::thread> finished;
  // Threads are swapped out under the lock but joined without it, since PassOn needs the lock to
  // finish. Another round collects what the accepting thread added meanwhile; once that thread is
  // joined, no more can appear.
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(relay.lock);
      if (relay.threads.empty()) break;
      finished.swap(relay.threads);
    }
    for (std::thread& thread : finished) thread.join();
    finished.clear();
  }
  if (relay.listener >= 0) ts::CloseTcp(relay.listener);
  relay.listener = -1;
}

void BreakFaultRelay(FaultRelay& relay, RelayFault fault, double seconds) {
  RelayBreak order;
  order.fault = fault;
  order.seconds = seconds;
  BreakFaultRelay(relay, order);
}

void BreakFaultRelay(FaultRelay& relay, const RelayBreak& order) {
  RelayFault fault = order.fault;
  auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(order.seconds));
  std::unique_lock<std::mutex> guard(relay.lock);
  if (fault == RelayFault::CloseAndAnswer || fault == RelayFault::CloseAndCut) relay.answering = order;
  if (fault == RelayFault::CloseAndAnswer) {
    relay.answersLeft = order.connections;
    if (order.connections == 0) relay.answerUntil = until;
  }
  if (fault == RelayFault::CloseAndCut) relay.cutsLeft = order.connections;
  if (fault == RelayFault::CloseAndRefuse) {
    // The accepting thread closes the listener before any connection is closed.
    relay.refuseUntil = until;
    for (auto limit = Clock::now() + RequestLimit; !relay.refusing && Clock::now() < limit;) {
      guard.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      guard.lock();
    }
  }
  if (fault == RelayFault::CloseAndNotFound) relay.notFoundUntil = until;
  if (fault == RelayFault::CloseAndSwitch) relay.switched = true;
  for (RelayLink& link : relay.links) {
    if (fault == RelayFault::Stall) {
      link.stallUntil = until;
    } else if (fault == RelayFault::Reset) {
      link.resetting = true;
    } else {
      link.closing = true;
    }
  }
}

std::string FaultRelayUrl(const FaultRelay& relay, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(relay.port) + path;
}

size_t MostConnectionsWithin(FaultRelay& relay, std::chrono::steady_clock::duration stretch) {
  std::lock_guard<std::mutex> guard(relay.lock);
  size_t most = 0;
  for (size_t first = 0, last = 0; last < relay.acceptedAt.size(); ++last) {
    while (relay.acceptedAt[last] - relay.acceptedAt[first] >= stretch) ++first;
    most = std::max(most, last - first + 1);
  }
  return most;
}
