/*
 * Keeps a stop flag and a deadline that FFmpeg's interrupt callbacks poll while it blocks.
 * WaitUnlessStopped sleeps on the condition variable instead and heeds the stop alone, not the
 * deadline. The callbacks hold plain pointers, so the limits must outlive the connections opened
 * with them.
 */
#include "audio/sound/wait_limits.h"

namespace {

int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool GivesUp(const WaitLimits& limits) { return StopRequested(limits) || PastDeadline(limits); }

int Interrupted(void* opaque) { return GivesUp(*static_cast<const WaitLimits*>(opaque)); }

int HolderInterrupted(void* opaque) {
  // Loaded at each poll, so a new holder counts even during a wait; with none, nothing interrupts.
  const WaitLimits* holder = static_cast<const HandedLimits*>(opaque)->holder.load();
  return holder && GivesUp(*holder);
}

}  // namespace

void RequestStop(WaitLimits& limits) {
  {
    // Without the lock, a stop landing between a waiter's check and its sleep would go unnoticed
    // until the delay ran out.
    std::lock_guard<std::mutex> lock(limits.wakeLock);
    limits.stopRequested.store(true);
  }
  limits.wake.notify_all();
}

void ClearStop(WaitLimits& limits) { limits.stopRequested.store(false); }

bool StopRequested(const WaitLimits& limits) { return limits.stopRequested.load(); }

void SetDeadline(WaitLimits& limits, std::chrono::nanoseconds limit) {
  // At clock 5000 a limit of 2000 stores 7000, which counts as past from 7001 on.
  limits.deadlineNanoseconds.store(limit.count() == 0 ? 0 : SteadyNanoseconds() + limit.count());
}

bool PastDeadline(const WaitLimits& limits) {
  int64_t at = limits.deadlineNanoseconds.load();
  return at != 0 && SteadyNanoseconds() > at;
}

bool WaitUnlessStopped(WaitLimits& limits, std::chrono::nanoseconds delay) {
  std::unique_lock<std::mutex> lock(limits.wakeLock);
  return !limits.wake.wait_for(lock, delay, [&] { return limits.stopRequested.load(); });
}

AVIOInterruptCB InterruptFor(WaitLimits& limits) { return AVIOInterruptCB{Interrupted, &limits}; }

AVIOInterruptCB InterruptFor(HandedLimits& handed) { return AVIOInterruptCB{HolderInterrupted, &handed}; }
