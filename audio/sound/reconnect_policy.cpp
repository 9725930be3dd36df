/*
 * Keeps the retry schedule in two counters that run on until a reset.
 */
#include "audio/sound/reconnect_policy.h"

#include <algorithm>
#include <cmath>

std::chrono::milliseconds TakeReconnectWait(ReconnectPolicy& policy, bool audioLeft, double jitter) {
  std::chrono::milliseconds wait = ReconnectFloor;
  // After one backoff no quick try follows until a reset, even with audioLeft true.
  if (audioLeft && policy.backoffs == 0 && policy.quickTries < ReconnectQuickTries) {
    ++policy.quickTries;
  } else {
    // Backoffs 0 to 3 give 1, 2, 4 and 8 s; capping the shift prevents overflow.
    wait = std::min(ReconnectFirstBackoff * (1 << std::min(policy.backoffs, 16)), ReconnectLongestWait);
    ++policy.backoffs;
  }
  double lengthened = static_cast<double>(wait.count()) * (1 + ReconnectJitterMost * std::clamp(jitter, 0.0, 1.0));
  return std::chrono::milliseconds(std::lround(lengthened));
}

void ResetReconnectPolicy(ReconnectPolicy& policy) {
  policy.quickTries = 0;
  policy.backoffs = 0;
}

bool ConnectionPlayed(double secondsOfNewAudio, std::chrono::steady_clock::duration open) {
  // Both must hold: a burst can bring seconds of audio at once.
  return secondsOfNewAudio >= ReconnectPlayedSeconds && open >= std::chrono::duration<double>(ReconnectPlayedSeconds);
}
