#pragma once
// A relay on loopback between the player and a radio server that breaks the player's
// connections on purpose, at the moment a test chooses, as networks and servers do: an orderly
// close, a reset, a stall, or a close after which new connections are refused for a while,
// answered 404 for a while, or passed on to another server (a station back with a new encoder).
// Otherwise it passes every byte on unchanged, at once.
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
  Close,             // the player's connections are closed in order
  Reset,             // they are reset: RST, and what they had not read yet is thrown away
  Stall,             // nothing more reaches them for `seconds`, then all that queued meanwhile
  CloseAndRefuse,    // closed, and new connections refused for `seconds`
  CloseAndNotFound,  // closed, and new connections answered "404 Not Found" for `seconds`
  CloseAndSwitch,    // closed, and new connections passed on to switchPort from now on
};

struct RelayLink {
  int player = -1;
  int server = -1;
  std::string queued;                                 // from the server, not yet sent on
  bool closing = false, resetting = false;            // ordered by BreakFaultRelay
  std::chrono::steady_clock::time_point stallUntil{};
};

struct FaultRelay {
  uint16_t serverPort = 0;     // where connections are passed on
  uint16_t switchPort = 0;     // where they go after CloseAndSwitch
  uint16_t port = 0;           // where the relay listens; chosen at start
  std::atomic<int> accepted{0};   // connections taken, 404 ones included
  std::atomic<int> notFound{0};   // of them, answered 404
  // The relay's own state.
  int listener = -1;           // accepting thread only; -1 while refusing
  std::atomic<bool> stopping{false};
  std::mutex lock;             // guards everything below
  std::list<RelayLink> links;
  std::chrono::steady_clock::time_point refuseUntil{}, notFoundUntil{};
  bool refusing = false;       // the listener is closed
  bool switched = false;
  std::vector<std::thread> threads;
};

// Listens on 127.0.0.1 and passes connections on to serverPort. False when it cannot listen.
bool StartFaultRelay(FaultRelay& relay);

// Ends every connection and thread.
void StopFaultRelay(FaultRelay& relay);

// Breaks every connection open now as fault says; returns once the fault is in force.
void BreakFaultRelay(FaultRelay& relay, RelayFault fault, double seconds = 0);

// "http://127.0.0.1:<port>" followed by path.
std::string FaultRelayUrl(const FaultRelay& relay, const std::string& path);
