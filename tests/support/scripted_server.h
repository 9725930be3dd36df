#pragma once
// A scripted TCP server on loopback, for tests of code that talks to the network.
//
// ScriptedServer listens on 127.0.0.1 as soon as it is made (on a free port unless one is asked
// for) and serves clients one after another on a thread of its own. For each client it
//   1. reads until the request head has ended (the first CR LF CR LF), at most requestWaitMs;
//   2. plays the script step by step, reading whatever the client sends meanwhile;
//   3. once the script has run out or reached Close(), stops sending -- the client sees the end
//      of the stream, as from a server that closes -- and keeps reading until the client closes,
//      at most drainWaitMs;
//   4. closes the connection and keeps the record of it.
// Every wait is bounded, so the server always stops by itself; Stop() and the destructor end it
// at once. Typical use, all from the test's thread:
//
//   loopback::ScriptedServer server({loopback::Write("HTTP/1.1 200 OK\r\n\r\nhello")});
//   ASSERT_TRUE(server.Listening()) << server.Error();
//   ... point the code under test at server.Url("/page") ...
//   const auto& served = server.Finish();   // served[0].received: the exact request bytes
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace loopback {

struct Step {
  enum class Kind { Write, Pause, HoldOpen, Close };
  Kind kind = Kind::Close;
  std::string bytes;     // Write: sent as they stand
  int milliseconds = 0;  // Pause, HoldOpen
};

Step Write(std::string bytes);    // sends the bytes, all of them
Step Pause(int milliseconds);     // sends nothing for this long, the connection kept open
Step HoldOpen(int milliseconds);  // sends nothing until the client closes, at most this long
Step Close();                     // ends the script here: the server stops sending

struct ServerOptions {
  uint16_t port = 0;          // 0: a free port of the system's choice
  int connections = 1;        // clients served one after another, each with the whole script
  int acceptWaitMs = 20000;   // for each client; the server ends when none comes
  int requestWaitMs = 10000;  // for the request head, before the script starts anyway
  int drainWaitMs = 15000;    // after the script, for the client to close
};

// What the server saw of one client.
struct ServedConnection {
  std::string received;       // every byte the client sent, in order
  bool requestEnded = false;  // the request head's empty line arrived
  bool scriptSent = false;    // every Write of the script went out
  bool clientClosed = false;  // the client closed (or reset) the connection within the waits
};

class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<Step> script, ServerOptions options = {});
  ~ScriptedServer();  // Stop()
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  // False when the server could not listen; Error() then says why.
  bool Listening() const { return listening_; }
  const std::string& Error() const { return error_; }
  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(std::string_view path = "/") const;

  // Waits until every client has been served or a wait ran out, then returns the records, in
  // the order the clients came. Fewer than options.connections when clients stayed away.
  const std::vector<ServedConnection>& Finish();
  // Ends every wait at once; the records so far stay readable through Finish().
  void Stop();

 private:
  void Run();
  void Serve(int client, ServedConnection& record);
  enum class ReadGoal { RequestEnd, ClientClose, Time };
  void ReadFrom(int client, ServedConnection& record, std::chrono::milliseconds limit,
                ReadGoal goal);
  bool SendAll(int client, std::string_view bytes);
  bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline);

  std::vector<Step> script_;
  ServerOptions options_;
  int listener_ = -1;  // owned by the server thread once it runs
  uint16_t port_ = 0;
  bool listening_ = false;
  std::string error_;
  std::atomic<bool> stopping_{false};
  std::vector<ServedConnection> served_;  // written by the server thread until it is joined
  std::thread thread_;
};

}  // namespace loopback
