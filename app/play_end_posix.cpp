#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/play_end.h"

namespace {

// Between the signal thread and main.
struct EndWatch {
  std::mutex lock;
  std::condition_variable ended;
  bool waiting = false;  // WaitForEnd waits and no end was asked yet: the next signal ends the wait
  bool endRequested = false;
};

// Never destroyed: the signal thread may still wait on it while the process exits.
EndWatch& watch = *new EndWatch;

// The one thread that takes SIGINT and SIGTERM, for as long as the process lives: also while the
// end of the process waits for the sound library to close its output.
void WatchForEnd(sigset_t endSignals) {
  for (;;) {
    int number = 0;
    if (sigwait(&endSignals, &number) != 0) return;
    std::lock_guard<std::mutex> lock(watch.lock);
    if (!watch.waiting) {
      signal(number, SIG_DFL);
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, number);
      pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
      raise(number);
      _exit(128 + number);
    }
    watch.waiting = false;
    watch.endRequested = true;
    watch.ended.notify_all();
  }
}

}  // namespace

// Blocked before any other thread starts, so that every thread inherits the mask and the
// signals reach only the signal thread.
void PrepareForEnd() {
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
  std::thread(WatchForEnd, endSignals).detach();
}

void WaitForEnd(double seconds) {
  std::unique_lock<std::mutex> lock(watch.lock);
  watch.waiting = true;
  auto requested = [] { return watch.endRequested; };
  if (seconds <= 0) {
    watch.ended.wait(lock, requested);
  } else {
    watch.ended.wait_for(lock, std::chrono::duration<double>(seconds), requested);
  }
  watch.waiting = false;
}
