/*
 * Hands out waits of 1, 2, 4, 8, 16, 32, then 60 seconds each time, until a reset.
 */
#include "audio/sound/reconnect_policy.h"

#include <algorithm>

std::chrono::milliseconds TakeReconnectDelay(ReconnectPolicy& policy) {
  std::chrono::milliseconds delay = policy.nextDelay;
  policy.nextDelay = std::min(delay * 2, ReconnectLongestDelay);
  return delay;
}

void ResetReconnectPolicy(ReconnectPolicy& policy) { policy.nextDelay = ReconnectFirstDelay; }
