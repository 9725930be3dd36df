#pragma once
// Ports on 127.0.0.1 for servers that a test starts as programs of their own.
#include <cstdint>

// A port that was free a moment ago (the system's choice); 0 when none could be had.
uint16_t FreeLoopbackPort();

// Waits until something accepts connections on 127.0.0.1:port; false after limitMs.
bool WaitUntilAccepting(uint16_t port, int limitMs);
