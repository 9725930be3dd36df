/*
 * Checks the wait between reconnect tries: nine takes double from 1000 ms up to a cap of 60000,
 * and a reset brings back 1000.
 */
#include "audio/sound/reconnect_policy.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ReconnectPolicy, DoublesFromOneSecondToAMinuteAndStartsOverAfterARecovery) {
  ReconnectPolicy policy;
  std::vector<long> waits;
  for (int i = 0; i < 9; ++i) waits.push_back(static_cast<long>(TakeReconnectDelay(policy).count()));
  EXPECT_EQ(waits, (std::vector<long>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
  ResetReconnectPolicy(policy);
  EXPECT_EQ(TakeReconnectDelay(policy).count(), 1000);
}

}  // namespace
