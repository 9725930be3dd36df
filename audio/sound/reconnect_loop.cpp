/*
 * Spaces and runs the tries after a failure: the policy gives each wait, limits ends it early on a
 * stop, and open does the connecting.
 */
#include "audio/sound/reconnect_loop.h"

#include <random>

#include "audio/sound/ffmpeg_log.h"

namespace {

// Each thread's own, seeded from the clock, so that listeners on other machines draw other waits.
double Jitter() {
  thread_local std::minstd_rand generator(
      static_cast<std::minstd_rand::result_type>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return std::uniform_real_distribution<double>(0, 1)(generator);
}

}  // namespace

bool RetryUntilOpen(ReconnectPolicy& policy, WaitLimits& limits, const std::function<bool()>& audioLeft,
                    const std::function<bool()>& open) {
  for (;;) {
    auto due = policy.lastTry + TakeReconnectWait(policy, audioLeft(), Jitter());
    auto now = std::chrono::steady_clock::now();
    if (due > now && !WaitUnlessStopped(limits, due - now)) return false;
    // When due has already passed, nothing was waited and no stop was noticed, so it is looked for
    // here before open runs.
    if (StopRequested(limits)) return false;
    policy.lastTry = std::chrono::steady_clock::now();
    ClearFfmpegLog();
    if (open()) return true;
    if (StopRequested(limits) || CertificateWasRefused()) return false;
  }
}
