#include <signal.h>

#include <cerrno>
#include <ctime>

#include "app/play_end.h"

namespace {

sigset_t EndSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

// Blocked before the library starts its threads, so that they inherit the mask and the signals
// reach only the wait below.
void PrepareForEnd() {
  sigset_t endSignals = EndSignals();
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
}

void WaitForEnd(double seconds) {
  const sigset_t endSignals = EndSignals();
  if (seconds <= 0) {
    int signal = 0;
    sigwait(&endSignals, &signal);
    return;
  }
  timespec left{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  // A stray signal outside the set ends sigtimedwait early; wait for what is left.
  while (sigtimedwait(&endSignals, nullptr, &left) < 0 && errno == EINTR) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    double remaining = seconds - static_cast<double>(now.tv_sec - start.tv_sec) -
                       static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
    if (remaining <= 0) return;
    left = {static_cast<time_t>(remaining), static_cast<long>((remaining - static_cast<time_t>(remaining)) * 1e9)};
  }
}
