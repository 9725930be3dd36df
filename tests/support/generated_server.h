#pragma once
// A loopback HTTP server for bodies too large to hold in memory: a fixed head, then a prefix, a
// piece sent `repeats` times and a suffix, generated as they go out. It serves one client on a
// thread of its own and ends by itself: when the body is out (then it closes), when the client
// closes or stops reading for 15 seconds, or when no client comes within 20 seconds. Stop() and
// the destructor end every wait at once.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

struct GeneratedResponse {
  std::string head;    // status line and headers with their empty line, sent as they stand
  std::string prefix;  // the body's first bytes
  std::string piece;   // then this, repeats times
  uint64_t repeats = 0;
  std::string suffix;  // and last this
};

class GeneratedServer {
 public:
  explicit GeneratedServer(GeneratedResponse response);
  ~GeneratedServer();
  GeneratedServer(const GeneratedServer&) = delete;
  GeneratedServer& operator=(const GeneratedServer&) = delete;

  bool Listening() const { return listener_ >= 0; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path) const;
  // Body bytes the client took; final once Stop() has returned.
  uint64_t BodyBytesSent() const { return bodySent_; }
  void Stop();

 private:
  void Run();
  bool SendAll(int client, std::string_view bytes, bool body);

  GeneratedResponse response_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> bodySent_{0};
  std::thread thread_;
};
