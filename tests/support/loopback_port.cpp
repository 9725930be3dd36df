/*
 * Finds a free loopback port by binding to port 0 and reading back the system's choice, and tests
 * whether a port is served by connecting to it again and again.
 */
#include "tests/support/loopback_port.h"

#include <chrono>
#include <thread>

#include "tests/support/test_sockets.h"

namespace ts = test_sockets;

uint16_t FreeLoopbackPort() {
  ts::EnsureStarted();
  int probe = ts::OpenTcp();
  if (probe < 0) return 0;
  sockaddr_in address = ts::Loopback(0);
  ts::AddressSize size = sizeof address;
  uint16_t port = 0;
  if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  // From here on the port is free for other processes too, so the caller should use it soon.
  ts::CloseTcp(probe);
  return port;
}

bool WaitUntilAccepting(uint16_t port, int limitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  ts::EnsureStarted();
  const sockaddr_in address = ts::Loopback(port);
  // Tries at least once, even with a limit of 0. Each try takes a new socket, since one whose
  // connect failed cannot be relied on for another.
  do {
    int probe = ts::OpenTcp();
    if (probe < 0) return false;
    bool accepted =
        connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ts::CloseTcp(probe);
    if (accepted) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}
