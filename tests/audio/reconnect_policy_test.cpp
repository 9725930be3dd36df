/*
 * Checks the waits between reconnect tries and the rule for when a connection counts as played, on
 * computed times alone, without sleeping or a network. A ReconnectPolicy carries the schedule from
 * one TakeReconnectWait to the next, so the order of calls decides each result, and
 * ResetReconnectPolicy starts it over. The last test joins these calls into a simulated run and
 * counts its tries.
 */
#include "audio/sound/reconnect_policy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <vector>

namespace {

using std::chrono::milliseconds;

struct Wait {
  bool audioLeft;
  long milliseconds;  // expected, with no jitter
};

struct ScheduleCase {
  const char* name;
  std::vector<Wait> waits;  // taken one after another
};

std::vector<Wait> Repeat(Wait wait, int times) { return std::vector<Wait>(static_cast<size_t>(times), wait); }

std::vector<Wait> Then(std::vector<Wait> first, const std::vector<Wait>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The flag matters only until the first dry wait: in RunningDryEndsTheQuickTries the fourth wait
// has audio left again, yet it is 2000 and not 500, because the back-off has begun.
const ScheduleCase ScheduleCases[] = {
    // While audio still plays: tries at the floor, eight of them, then the back-off.
    {"QuickWhileAudioPlaysThenDoublingToTheCap",
     Then(Repeat({true, 500}, 8), {{true, 1000}, {true, 2000}, {true, 4000}, {true, 8000}, {true, 8000}})},
    // Once the buffer has run dry there is no point in hurrying.
    {"BacksOffAtOnceWhenNothingIsBuffered", {{false, 1000}, {false, 2000}, {false, 4000}, {false, 8000}, {false, 8000}}},
    {"RunningDryEndsTheQuickTries", {{true, 500}, {true, 500}, {false, 1000}, {true, 2000}, {false, 4000}}},
    {"ADeadStationCostsATryEveryEightSeconds", Then(Repeat({false, 1000}, 1), Then({{false, 2000}, {false, 4000}},
                                                                                   Repeat({false, 8000}, 20)))},
};

class Schedule : public testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, WaitsFromTheStartOfTheLastTry) {
  ReconnectPolicy policy;
  for (size_t i = 0; i < GetParam().waits.size(); ++i) {
    const Wait& wait = GetParam().waits[i];
    EXPECT_EQ(TakeReconnectWait(policy, wait.audioLeft, 0).count(), wait.milliseconds) << "wait " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Reconnect, Schedule, testing::ValuesIn(ScheduleCases),
                         [](const auto& testCase) { return testCase.param.name; });

TEST(ReconnectSchedule, NeverBelowTheFloorAndJitterOnlyLengthens) {
  for (bool audioLeft : {true, false}) {
    ReconnectPolicy policy;
    ReconnectPolicy jittered;
    for (int i = 0; i < 30; ++i) {
      long plain = TakeReconnectWait(policy, audioLeft, 0).count();
      long most = TakeReconnectWait(jittered, audioLeft, 0.999999).count();
      EXPECT_GE(plain, ReconnectFloor.count());
      EXPECT_GE(most, plain);
      // The cast drops the bound's fraction, so one millisecond is added to leave room for
      // rounding.
      EXPECT_LE(most, static_cast<long>(static_cast<double>(plain) * (1 + ReconnectJitterMost)) + 1);
    }
  }
}

TEST(ReconnectSchedule, APlayedConnectionStartsItOver) {
  ReconnectPolicy policy;
  // Five waits with audio left, then seven without: 1000, 2000, 4000 and 8000 from there on. The
  // policy is then at the cap, which audio left does not lower; only the reset does.
  for (int i = 0; i < 12; ++i) TakeReconnectWait(policy, i < 5, 0);
  EXPECT_EQ(TakeReconnectWait(policy, true, 0).count(), 8000);
  ResetReconnectPolicy(policy);
  EXPECT_EQ(TakeReconnectWait(policy, true, 0).count(), 500);
  ResetReconnectPolicy(policy);
  EXPECT_EQ(TakeReconnectWait(policy, false, 0).count(), 1000);
}

struct PlayedCase {
  const char* name;
  double seconds;  // of new audio
  double open;     // seconds
  bool played;
};

// Both measures must reach ReconnectPlayedSeconds, and exactly reaching it is enough, as the first
// row shows. Eight seconds of audio within 0.2 s fail on the time open, and 0.5 s of audio over 30
// s fails on the audio.
const PlayedCase PlayedCases[] = {
    {"SecondsOfAudioOverSeconds", ReconnectPlayedSeconds, ReconnectPlayedSeconds, true},
    {"LongAndPlaying", 60, 60, true},
    {"AFewNewBytes", 0.06, 0.1, false},
    {"ABurstOfSecondsAtOnceThenClosed", 8, 0.2, false},
    {"OpenLongButDripping", 0.5, 30, false},
    {"JustShortOfIt", ReconnectPlayedSeconds - 0.01, 30, false},
};

class Played : public testing::TestWithParam<PlayedCase> {};

TEST_P(Played, NeedsSecondsOfAudioAndSecondsOpen) {
  const PlayedCase& row = GetParam();
  auto open = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(row.open));
  EXPECT_EQ(ConnectionPlayed(row.seconds, open), row.played);
}

INSTANTIATE_TEST_SUITE_P(Reconnect, Played, testing::ValuesIn(PlayedCases),
                         [](const auto& testCase) { return testCase.param.name; });

// The worst a server can do to the schedule: let a connection play just long enough to start it
// over, fail every quick try, and let the first longer one play again. Over any minute that is
// still fewer than one connection a second.
TEST(ReconnectSchedule, AServerThatPlaysAndFailsInTurnGetsUnderATryASecond) {
  using Clock = std::chrono::steady_clock;
  const auto played = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(ReconnectPlayedSeconds));
  ReconnectPolicy policy;
  Clock::time_point now{};
  std::deque<Clock::time_point> tries;
  size_t mostInAMinute = 0;
  for (int cycle = 0; cycle < 40; ++cycle) {
    tries.push_back(now);  // the connection that plays
    now += played;
    ResetReconnectPolicy(policy);
    Clock::time_point lastTry = tries.back();
    for (int failed = 0; failed < ReconnectQuickTries; ++failed) {
      // A wait runs from the start of the last try, so it may be over before the playing
      // connection drops; max then puts the try at the drop itself, never earlier. The later quick
      // tries follow 500 ms apart.
      lastTry = std::max(now, lastTry + TakeReconnectWait(policy, true, 0));
      tries.push_back(lastTry);
    }
    // With the quick tries used up, this wait is the first of the back-off, 1000 ms, and its end
    // starts the next cycle's playing connection.
    now = lastTry + TakeReconnectWait(policy, true, 0);
    while (!tries.empty() && tries.back() - tries.front() >= std::chrono::minutes(1)) tries.pop_front();
    // By now the deque holds only tries less than a minute older than the newest, so its size is
    // the count for the minute that ends with this cycle's last quick try.
    mostInAMinute = std::max(mostInAMinute, tries.size());
  }
  EXPECT_LT(mostInAMinute, 60u);
}

}  // namespace
