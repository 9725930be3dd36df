// A station whose connection breaks while it plays, through a relay that breaks it on purpose:
// closed in order, reset, stalled, closed and refused for a while, closed and answered 404 for a
// while, closed and back with a new encoder. The server is a live mount that gives every new
// listener a burst of its last four seconds, as icecast does, with ICY metadata woven in; the
// output is set against the programme sample by sample (programme_timeline.h).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/sound/sound.h"
#include "tests/audio/programme_timeline.h"
#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/support/fault_relay.h"

namespace {

constexpr double ProgrammeSeconds = 40;
constexpr double BurstSeconds = 4;      // icecast's 64 KB at 128 kbit/s
constexpr double OnAirBefore = 5;       // the station is on air, its burst full, before it is tuned in
constexpr double PlayBeforeFault = 3;
constexpr double PlayAfterFault = 7;    // past what was buffered when the fault came
constexpr size_t SilenceMost = FramesFor(0.020);
// A join: the crossfade, and the new decoder's first frame, short of the bits that frames before
// it held.
constexpr size_t JoinMost = FramesFor(0.010 + 1152.0 / CaptureRate);

StreamRoute LiveStation(const std::string& programme) {
  StreamRoute route = LiveRoute(programme + ".mp3", "audio/mpeg", ProgrammeSeconds);
  route.path = "/station.mp3";
  route.burstSeconds = BurstSeconds;
  route.live = true;
  route.liveFrom = OnAirBefore;
  route.icy = true;
  return route;
}

struct DropCase {
  const char* name;
  RelayFault fault;
  double seconds;   // of the stall, the refusal or the 404s
  bool newEncoder;  // the station comes back with other bytes: one join, then the other programme
};

const DropCase DropCases[] = {
    {"OrderlyClose", RelayFault::Close, 0, false},
    {"Reset", RelayFault::Reset, 0, false},
    {"StallOfFourSeconds", RelayFault::Stall, 4, false},
    {"RefusedForTwoSeconds", RelayFault::CloseAndRefuse, 2, false},
    {"NotFoundForTwoSeconds", RelayFault::CloseAndNotFound, 2, false},
    {"BackWithANewEncoder", RelayFault::CloseAndSwitch, 0, true},
};

class Drop : public testing::TestWithParam<DropCase> {};

TEST_P(Drop, IsNotHeard) {
  const DropCase& drop = GetParam();
  ASSERT_TRUE(StartCapture());
  std::vector<float> programmeA = ProgrammeReference("programme_a");
  std::vector<float> programmeB = ProgrammeReference("programme_b");
  StreamServer station, newEncoder;
  station.routes = {LiveStation("programme_a")};
  newEncoder.routes = {LiveStation("programme_b")};
  ASSERT_TRUE(StartStreamServer(station));
  ASSERT_TRUE(StartStreamServer(newEncoder));
  FaultRelay relay;
  relay.serverPort = station.port;
  relay.switchPort = newEncoder.port;
  ASSERT_TRUE(StartFaultRelay(relay));

  SoundHandle stream = SoundStreamCreateUrl(FaultRelayUrl(relay, "/station.mp3").c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(stream, 0u) << SoundFailureText();
  size_t start = CapturedFrames();
  SoundChannelPlay(stream, false);
  PlayFor(PlayBeforeFault);
  BreakFaultRelay(relay, drop.fault, drop.seconds);
  size_t end = PlayFor(PlayAfterFault + drop.seconds);
  uint32_t joins = SoundStreamJoins(stream);
  SoundStreamFree(stream);
  StopFaultRelay(relay);
  StopStreamServer(newEncoder);
  StopStreamServer(station);

  std::vector<TimelinePiece> pieces = Timeline(CapturedSamples(start, end), {&programmeA, &programmeB});
  TimelineSummary heard = Summarize(pieces);
  std::string timeline = "heard:\n" + Describe(pieces);
  std::vector<int> programmesHeard = drop.newEncoder ? std::vector<int>{0, 1} : std::vector<int>{0};
  EXPECT_EQ(heard.order, programmesHeard) << timeline;
  EXPECT_EQ(heard.repeated, 0u) << timeline;
  EXPECT_EQ(heard.skipped, 0u) << timeline;
  EXPECT_LE(heard.silent, SilenceMost) << timeline;
  EXPECT_LE(heard.other, drop.newEncoder ? JoinMost : 0) << timeline;
  EXPECT_EQ(joins, drop.newEncoder ? 1u : 0u);
  EXPECT_GT(relay.accepted.load(), 1) << "the fault was a drop the player had to heal";
}

INSTANTIATE_TEST_SUITE_P(Faults, Drop, testing::ValuesIn(DropCases),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
