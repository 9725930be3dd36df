#pragma once
// How long a dropped stream waits before it tries its server again: about a second at first,
// doubling with every failed try up to a minute, so a station that is gone for good costs
// almost nothing while it stays selected.
#include <chrono>

constexpr std::chrono::milliseconds ReconnectFirstDelay{1000};
constexpr std::chrono::milliseconds ReconnectLongestDelay{60000};

struct ReconnectPolicy {
  std::chrono::milliseconds nextDelay = ReconnectFirstDelay;  // wait before the coming try
};

// The wait before the next try; the one after it grows.
std::chrono::milliseconds TakeReconnectDelay(ReconnectPolicy& policy);

// The stream played again: the next drop starts from the short wait.
void ResetReconnectPolicy(ReconnectPolicy& policy);
