#pragma once
// A relay on loopback between the player and a radio server that breaks the player's
// connections on purpose, at the moment a test chooses, as networks and servers do: an orderly
// close, a reset, a stall, or a close after which new connections are refused for a while,
// answered 404 for a while, answered with a reply of the relay's own (a web page, an empty
// body, garbage, a head and then nothing), cut short after some bytes, or passed on to another
// server (a station back with a new encoder, or serving another kind of stream). Otherwise it
// passes every byte on unchanged, at once. It notes when it took each connection.
//
// Every wait is bounded (each loop looks at the relay's state every few milliseconds) and
// StopFaultRelay ends them all; the relay never outlives its record.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class RelayFault {
  Close,             // the player's connections are closed in order, after what the server sent
  Reset,             // they are reset: RST, and what they had not read yet is thrown away
  Stall,             // nothing more reaches them for `seconds`, then all that queued meanwhile
  CloseAndRefuse,    // closed, and new connections refused for `seconds`
  CloseAndNotFound,  // closed, and new connections answered "404 Not Found" for `seconds`
  CloseAndSwitch,    // closed, and new connections passed on to switchPort from now on
  CloseAndAnswer,    // closed, and new connections answered with a reply of the relay's own
  CloseAndCut,       // closed, and new connections closed once the server has sent them some bytes
};

// A fault and what it takes.
struct RelayBreak {
  RelayFault fault = RelayFault::Close;
  double seconds = 0;       // Stall, CloseAndRefuse, CloseAndNotFound; CloseAndAnswer: how long,
                            // unless connections is set
  int connections = 0;      // CloseAndAnswer, CloseAndCut: so many new connections, then as before
  std::string answer;       // CloseAndAnswer: the whole reply, head and body
  bool holdOpen = false;    // CloseAndAnswer: then nothing more until the relay stops
  size_t bytes = 0;         // CloseAndCut: of the server's reply, its head included
  bool thenSwitch = false;  // CloseAndAnswer: once it is over, connections go to switchPort
};

struct RelayLink {
  int player = -1;
  int server = -1;
  std::string queued;                                 // from the server, not yet sent on
  bool closing = false, resetting = false;            // ordered by BreakFaultRelay
  std::chrono::steady_clock::time_point stallUntil{};
  size_t cutAfter = 0;                                // unless 0, closed once this much was sent on
  size_t sent = 0;                                    // bytes sent on to the player
};

struct FaultRelay {
  uint16_t serverPort = 0;     // where connections are passed on
  uint16_t switchPort = 0;     // where they go after CloseAndSwitch
  uint16_t port = 0;           // where the relay listens; chosen at start
  std::atomic<int> accepted{0};   // connections taken, 404 ones included
  std::atomic<int> notFound{0};   // of them, answered 404
  std::atomic<int> answered{0};   // of them, answered with the relay's own reply
  // The relay's own state.
  int listener = -1;           // accepting thread only; -1 while refusing
  std::atomic<bool> stopping{false};
  std::mutex lock;             // guards everything below
  std::list<RelayLink> links;
  std::chrono::steady_clock::time_point refuseUntil{}, notFoundUntil{}, answerUntil{};
  int answersLeft = 0, cutsLeft = 0;
  RelayBreak answering;        // the last CloseAndAnswer or CloseAndCut ordered
  bool refusing = false;       // the listener is closed
  bool switched = false;
  std::vector<std::chrono::steady_clock::time_point> acceptedAt;  // when each connection was taken
  std::vector<std::thread> threads;
};

// Listens on 127.0.0.1 and passes connections on to serverPort. False when it cannot listen.
bool StartFaultRelay(FaultRelay& relay);

// Ends every connection and thread.
void StopFaultRelay(FaultRelay& relay);

// Breaks every connection open now as the order says; returns once the fault is in force.
void BreakFaultRelay(FaultRelay& relay, const RelayBreak& order);
void BreakFaultRelay(FaultRelay& relay, RelayFault fault, double seconds = 0);

// The most connections taken within any stretch of this length.
size_t MostConnectionsWithin(FaultRelay& relay, std::chrono::steady_clock::duration stretch);

// "http://127.0.0.1:<port>" followed by path.
std::string FaultRelayUrl(const FaultRelay& relay, const std::string& path);
