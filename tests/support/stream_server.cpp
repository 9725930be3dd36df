/*
 * Serves prepared bodies to several radio clients at once over loopback, at a chosen pace. An
 * accepting thread gives each client a thread that reads the request, finds the first matching
 * route and picks one of three replies: the paced body, a short reply, or a different body for
 * later visits. Client threads share the visit counts and the furthest body byte sent, both under
 * clientsLock and kept across restarts, so a reply can depend on earlier connections. Stopping
 * sets a flag that the waits poll, shuts the sockets down and joins the threads before the
 * listener is closed.
 */
#include "tests/support/stream_server.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "tests/support/test_sockets.h"

namespace {

namespace ts = test_sockets;

using Clock = std::chrono::steady_clock;

constexpr int StopCheckMs = 20;       // how soon a stop is noticed by any wait
constexpr double PaceStepSeconds = 0.02;  // real-time sending goes out in pieces this long

// A timeout and a failed wait both give false, so callers simply go round their loop and look at
// the stop flag again.
bool WaitFor(int fd, short events, int milliseconds) {
  return ts::WaitReady(fd, events, milliseconds) > 0;
}

// Reads the request head; the path and whether the client asked for metadata.
bool ReadRequest(StreamServer& server, int client, std::string& path, bool& wantsMetadata) {
  std::string head;
  auto deadline = Clock::now() + std::chrono::seconds(10);
  // The whole head is searched after each piece, so an empty line split between two reads is still
  // found.
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (server.stopping || Clock::now() > deadline) return false;
    if (!WaitFor(client, POLLIN, StopCheckMs)) continue;
    char piece[2048];
    int got = static_cast<int>(recv(client, piece, sizeof piece, 0));
    if (got <= 0) return false;
    head.append(piece, static_cast<size_t>(got));
  }
  // The path lies between the first two spaces: "GET /tone.mp3 HTTP/1.1" gives "/tone.mp3". It is
  // cut from the head before lowercasing and keeps its case, while the header search below ignores
  // case.
  size_t start = head.find(' ');
  size_t end = head.find(' ', start + 1);
  if (start == std::string::npos || end == std::string::npos) return false;
  path = head.substr(start + 1, end - start - 1);
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  wantsMetadata = lower.find("icy-metadata: 1") != std::string::npos;
  return true;
}

// True once the client has closed its end: what is sent after that never reaches it, though
// the first send still succeeds.
bool ClientClosed(int client) {
  char byte;
  // MSG_PEEK leaves waiting bytes in place; only a read of 0 means an orderly close, so a client
  // that has sent more data still counts as open.
  return WaitFor(client, POLLIN, 0) && recv(client, &byte, 1, MSG_PEEK) == 0;
}

// False can come after part of the bytes went out, so callers must not count them as sent.
bool SendAll(StreamServer& server, int client, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    if (server.stopping) return false;
    if (!WaitFor(client, POLLOUT, StopCheckMs)) continue;
    int put = static_cast<int>(send(client, bytes.data() + sent, static_cast<int>(bytes.size() - sent), ts::NoSignal));
    if (put <= 0) return false;
    sent += static_cast<size_t>(put);
  }
  return true;
}

// No Content-Length is given: the client learns the end of the body from the connection closing.
std::string ResponseHead(const StreamRoute& route, bool withMetadata) {
  std::string head = route.icy ? "ICY 200 OK\r\nicy-name: Loopback radio\r\n" : "HTTP/1.0 200 OK\r\n";
  if (!route.contentType.empty()) head += "Content-Type: " + route.contentType + "\r\n";
  if (withMetadata) head += "icy-metaint: " + std::to_string(route.metaInterval) + "\r\n";
  return head + "\r\n";
}

// One metadata block: a length byte in 16-byte units, then the padded text.
std::string MetadataBlock(int song) {
  std::string text = "StreamTitle='Loopback song " + std::to_string(song) + "';";
  // Rounds up to whole units: the text for song 1 has 30 characters, is padded to 32, and gets the
  // length byte 2, so the block takes 33 bytes.
  text.resize((text.size() + 15) / 16 * 16, '\0');
  return std::string(1, static_cast<char>(text.size() / 16)) + text;
}

// The body as it goes on the wire: with a metadata block after every metaInterval audio bytes.
std::string WireBody(const StreamRoute& route, const std::string& body, bool withMetadata) {
  if (!withMetadata) return body;
  std::string wire;
  // metaInterval is the loop's step and must be above 0. With 8192 and a body of 20000 bytes,
  // blocks follow bytes 8192 and 16384; the last 3616 bytes get none.
  for (size_t at = 0, song = 1; at < body.size(); at += route.metaInterval, ++song) {
    wire += body.substr(at, route.metaInterval);
    if (at + route.metaInterval <= body.size()) wire += MetadataBlock(static_cast<int>(song));
  }
  return wire;
}

// The body bytes among the first wireBytes of WireBody(route, body, withMetadata).
size_t BodyBytesIn(const StreamRoute& route, size_t bodySize, size_t wireBytes, bool withMetadata) {
  if (!withMetadata) return std::min(wireBytes, bodySize);
  size_t body = 0;
  for (size_t song = 1; wireBytes > 0 && body < bodySize; ++song) {
    // Walks the wire as WireBody laid it out. With an interval of 8192, 8200 wire bytes hold 8192
    // of audio and 8 of a block, so the result is 8192.
    size_t audio = std::min({route.metaInterval, bodySize - body, wireBytes});
    body += audio;
    wireBytes -= audio;
    if (audio < route.metaInterval) break;
    wireBytes -= std::min(wireBytes, MetadataBlock(static_cast<int>(song)).size());
  }
  return body;
}

// Notes that the route's body was sent up to end.
void NoteSent(StreamServer& server, const StreamRoute& route, size_t end) {
  std::lock_guard<std::mutex> lock(server.clientsLock);
  size_t& furthest = server.furthestSent[route.path];
  // Takes the maximum because clients of one route run side by side, and one that is behind must
  // not move the mark back.
  furthest = std::max(furthest, end);
}

// A short reply: a burst of what was sent before, up to the furthest byte, then a few new bytes.
void SendShortReply(StreamServer& server, int client, const StreamRoute& route) {
  size_t end = 0;
  {
    std::lock_guard<std::mutex> lock(server.clientsLock);
    end = server.furthestSent[route.path];
  }
  size_t burst = static_cast<size_t>(route.bytesPerSecond * route.burstSeconds);
  // At 16000 bytes a second, a 3 second burst and 500 new bytes, a mark at 100000 gives bytes
  // 52000 to 100500. The inner min keeps begin from going below 0 when less than a burst was sent.
  size_t begin = end - std::min(end, burst);
  size_t newEnd = std::min(route.body.size(), end + route.shortReplyNewBytes);
  if (SendAll(server, client, route.body.substr(begin, newEnd - begin))) NoteSent(server, route, newEnd);
}

void SendPaced(StreamServer& server, int client, const StreamRoute& route, bool withMetadata) {
  if (route.bytesPerSecond <= 0) {
    SendAll(server, client, WireBody(route, route.body, withMetadata));
    return;
  }
  double burstSeconds = route.burstSeconds;
  size_t begin = 0;
  if (route.live) {
    double onAir = route.liveFrom + std::chrono::duration<double>(Clock::now() - server.onAir).count();
    // Early in the broadcast the burst shrinks to what has been on air, which keeps begin from
    // going negative. With a 3 second burst, 10 seconds on air starts at second 7, and 1 second on
    // air starts at 0.
    burstSeconds = std::min(burstSeconds, onAir);
    begin = std::min(route.body.size(), static_cast<size_t>(route.bytesPerSecond * (onAir - burstSeconds)));
  }
  std::string body = route.body.substr(begin);
  std::string wire = WireBody(route, body, withMetadata);
  // Must come before the division below; body is empty when a live client joins after the body has
  // run out.
  if (body.empty()) return;
  // The wire carries a little more than the audio where metadata is woven in; pace the wire.
  double wireRate = route.bytesPerSecond * static_cast<double>(wire.size()) / static_cast<double>(body.size());
  auto start = Clock::now();
  size_t sent = 0;
  while (sent < wire.size() && !server.stopping) {
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Counted from the start of sending, not per step, so a sleep that overruns is made up in the
    // next round. The extra step covers the sleep that follows: at 16000 bytes a second with a 3
    // second burst, the first round sends about 48320 bytes.
    size_t due = static_cast<size_t>(wireRate * (burstSeconds + elapsed + PaceStepSeconds));
    due = std::min(due, wire.size());
    if (due > sent) {
      // Checked before sending so that bytes a departed client never gets do not advance the mark
      // that short replies start from.
      if (ClientClosed(client) || !SendAll(server, client, wire.substr(sent, due - sent))) return;
      sent = due;
      NoteSent(server, route, begin + BodyBytesIn(route, body.size(), sent, withMetadata));
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(PaceStepSeconds));
  }
}

// Counts this visit of the route; how many came before it.
int CountVisit(StreamServer& server, const StreamRoute& route) {
  std::lock_guard<std::mutex> lock(server.clientsLock);
  // A new entry starts at 0, so the first visit gets 0. Paths caught by a "*" route share one
  // count.
  return server.visits[route.path]++;
}

void ServeClient(StreamServer& server, int client) {
  std::string path;
  bool wantsMetadata = false;
  if (ReadRequest(server, client, path, wantsMetadata)) {
    {
      std::lock_guard<std::mutex> lock(server.clientsLock);
      server.requestedPaths.push_back(path);
    }
    // The first match wins, so a "*" route hides those listed after it. The iterator stays valid
    // because routes are fixed while running.
    auto route = std::find_if(server.routes.begin(), server.routes.end(), [&](const StreamRoute& candidate) {
      return candidate.path == path || candidate.path == "*";
    });
    if (route == server.routes.end()) {
      SendAll(server, client, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    } else {
      int visit = CountVisit(server, *route);
      // With shortReplies at 2, visits 1 and 2 are short and visit 0 is not. A short reply takes
      // precedence over laterBody.
      bool shortReply = visit > 0 && visit <= route->shortReplies;
      bool later = visit > 0 && !route->laterBody.empty();
      // Short replies send the body without blocks, so their head must not announce an interval.
      bool withMetadata = route->icy && wantsMetadata && !shortReply;
      ++server.connectionsServed;
      if (withMetadata) ++server.metadataServed;
      if (SendAll(server, client, ResponseHead(*route, withMetadata))) {
        if (shortReply) {
          SendShortReply(server, client, *route);
        } else if (later) {
          SendAll(server, client, route->laterBody);
        } else {
          SendPaced(server, client, *route, withMetadata);
        }
      }
    }
  }
  // The lock is held through the close: once closed, the descriptor number may be reused, and
  // StopStreamServer must not find it still listed and shut down another connection.
  std::lock_guard<std::mutex> lock(server.clientsLock);
  server.clientSockets.erase(std::remove(server.clientSockets.begin(), server.clientSockets.end(), client),
                             server.clientSockets.end());
  ts::CloseTcp(client);
}

void AcceptClients(StreamServer& server) {
  while (!server.stopping) {
    if (!WaitFor(server.listener, POLLIN, StopCheckMs)) continue;
    int client = ts::Accept(server.listener);
    if (client < 0) continue;
    // Held over both additions, so the socket is listed before its thread can try to remove it.
    std::lock_guard<std::mutex> lock(server.clientsLock);
    server.clientSockets.push_back(client);
    server.threads.emplace_back(ServeClient, std::ref(server), client);
  }
}

}  // namespace

bool StartStreamServer(StreamServer& server) {
  // Cleared before the thread starts, since a previous stop leaves it set. Resetting onAir puts
  // live routes back at liveFrom.
  server.stopping = false;
  server.onAir = Clock::now();
  std::string error;
  server.listener = ts::ListenOnLoopback(server.port, server.port, error);
  if (server.listener < 0) return false;
  // The accepting thread adds to the same vector as soon as a client comes, so this insertion
  // needs the lock too.
  std::lock_guard<std::mutex> lock(server.clientsLock);
  server.threads.emplace_back(AcceptClients, std::ref(server));
  return true;
}

void StopStreamServer(StreamServer& server) {
  server.stopping = true;
  {
    std::lock_guard<std::mutex> lock(server.clientsLock);
    for (int client : server.clientSockets) shutdown(client, ts::ShutBoth);
  }
  // The accepting thread may still add client threads until it has seen the stop.
  std::vector<std::thread> finished;
  // Threads are joined outside the lock because client threads need it to finish. The first round
  // ends the accepting thread; a further round collects any clients it added after the swap.
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(server.clientsLock);
      if (server.threads.empty()) break;
      finished.swap(server.threads);
    }
    for (std::thread& thread : finished) thread.join();
    finished.clear();
  }
  // Closed only now that the accepting thread, which waits on it, has been joined.
  if (server.listener >= 0) ts::CloseTcp(server.listener);
  server.listener = -1;
}

// Counts a client from its acceptance, even while its request is still being read.
size_t OpenConnections(StreamServer& server) {
  std::lock_guard<std::mutex> lock(server.clientsLock);
  return server.clientSockets.size();
}

std::string StreamServerUrl(const StreamServer& server, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(server.port) + path;
}
