#pragma once
// What the blocking waits of one thread give up on: a stop, asked once and for good, and a
// deadline of that thread's own. Each thread that waits on the network has one of these, so that
// a deadline set for one thread's connection never cuts off another thread's wait.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

extern "C" {
#include <libavformat/avio.h>
}

struct WaitLimits {
  std::atomic<bool> stopRequested{false};
  std::atomic<int64_t> deadlineNanoseconds{0};  // steady clock; 0 none
  std::mutex wakeLock;                          // with wake: a stop ends a wait at once
  std::condition_variable wake;
};

// Ends every wait at once, for good (until ClearStop).
void RequestStop(WaitLimits& limits);

// For a thread that starts anew on the same limits, once the old one has been joined.
void ClearStop(WaitLimits& limits);

bool StopRequested(const WaitLimits& limits);

// Gives a blocked open or read up from now + limit on (or never, for zero).
void SetDeadline(WaitLimits& limits, std::chrono::nanoseconds limit);

// True once the deadline set last has passed.
bool PastDeadline(const WaitLimits& limits);

// Waits up to delay; false when a stop was requested meanwhile.
bool WaitUnlessStopped(WaitLimits& limits, std::chrono::nanoseconds delay);

// What FFmpeg asks during every blocking wait: a stop, or the deadline.
AVIOInterruptCB InterruptFor(WaitLimits& limits);

// FFmpeg keeps a connection's interrupt from its opening on. A connection that one thread opens
// and another reads on waits by this instead: by the limits of whichever thread holds it now.
struct HandedLimits {
  std::atomic<WaitLimits*> holder{nullptr};
};

AVIOInterruptCB InterruptFor(HandedLimits& handed);
