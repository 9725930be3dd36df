#pragma once
// Serves one response and, once the request is in, runs a look at the widgets before it answers:
// the GUI thread then waits for the answer inside its download, so the look sees what the handler
// has done before that download. Every wait is bounded (10 s each); the destructor joins.
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

class WatchingServer {
 public:
  // On 127.0.0.1:port, or on a free port when port is 0.
  WatchingServer(std::string response, std::function<void()> look, uint16_t port = 0);
  ~WatchingServer();
  WatchingServer(const WatchingServer&) = delete;
  WatchingServer& operator=(const WatchingServer&) = delete;

  bool Listening() const { return listener_ >= 0; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(const std::string& path) const;
  // Waits until the request has been answered (or no client came); true when the look ran.
  bool Looked();

 private:
  void Serve();

  std::string response_;
  std::function<void()> look_;
  int listener_ = -1;
  uint16_t port_ = 0;
  bool looked_ = false;
  std::thread thread_;
};
