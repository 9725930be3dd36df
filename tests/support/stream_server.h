#pragma once
// A radio server on loopback for the sound tests: it serves fixed bodies as live streams do,
// a burst at connect and then real-time pace, as a plain HTTP server or as an ICY server with
// metadata blocks woven into the audio. Several clients at once, each on a thread of its own.
// It can be stopped and started again on the same port, as a restarted station is.
//
// Every wait is bounded by the body's length and by StopStreamServer, which ends all of them
// at once; the server never outlives its record.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct StreamRoute {
  std::string path;             // the request path it answers, e.g. "/tone.mp3"; "*" any path
  std::string contentType;      // sent as Content-Type unless empty
  std::string body;             // the whole stream; the connection closes after it
  std::string laterBody = {};   // unless empty, sent at once instead to every visit after the first
  int shortReplies = 0;         // so many visits after the first get a burst that ends with the furthest
  size_t shortReplyNewBytes = 0;  // byte sent before, this many bytes more, and are closed; later
                                  // visits are as the first
  double bytesPerSecond = 0;    // real-time pace after the burst; 0 sends everything at once
  double burstSeconds = 3.0;    // sent at connect, as servers do to fill a player's buffer
  bool live = false;            // as a mount on air: every listener at the same moment of the body,
                                // a new one from burstSeconds before it (less at the start)
  double liveFrom = 0;          // live: the second of the body on air when the server starts
  bool icy = false;             // answer "ICY 200 OK" and, when asked, add metadata
  size_t metaInterval = 8192;   // icy-metaint: audio bytes between metadata blocks
};

struct StreamServer {
  std::vector<StreamRoute> routes;     // fixed while running
  uint16_t port = 0;                   // chosen at the first start, kept for restarts
  int listener = -1;
  std::atomic<bool> stopping{false};
  std::mutex clientsLock;              // guards clientSockets, visits, requestedPaths and furthestSent
  std::vector<int> clientSockets;      // open connections, shut down on stop
  std::map<std::string, int> visits;   // by route: how often it was served
  std::vector<std::string> requestedPaths;  // as the requests named them, in order
  std::map<std::string, size_t> furthestSent;  // by route: the end of the body bytes sent so far
  std::vector<std::thread> threads;    // the accepting thread and one per client
  std::atomic<int> connectionsServed{0};
  std::atomic<int> metadataServed{0};  // connections that got ICY metadata woven in
  std::chrono::steady_clock::time_point onAir{};  // when live routes began, at the last start
};

// Listens on 127.0.0.1 (on server.port if set, else a free port) and serves server.routes.
// False when it cannot listen.
bool StartStreamServer(StreamServer& server);

// Closes the listener and every connection and joins every thread. The port stays in the
// record, so StartStreamServer brings the same station back.
void StopStreamServer(StreamServer& server);

// Connections being served now.
size_t OpenConnections(StreamServer& server);

// "http://127.0.0.1:<port>" followed by path.
std::string StreamServerUrl(const StreamServer& server, const std::string& path);
