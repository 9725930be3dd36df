// A station whose connection breaks while it plays, through a relay that breaks it on purpose:
// closed in order, reset, stalled, closed and refused for a while, closed and answered 404 for a
// while, closed and answered with what is not the stream (a web page, an empty body, only bytes
// the player has), closed inside digital silence, closed and back with a new encoder. The server
// is a live mount that gives every new listener a burst of its last four seconds, as icecast
// does, with ICY metadata woven in; the output is set against the programme sample by sample
// (programme_timeline.h). Then stations that misbehave for longer: whose URL serves garbage,
// nothing, or another kind of stream for a while, that answer every try with a few new bytes,
// or that are down for over a minute; each is heard again as it comes back, and its server is
// never hammered (the relay counts the connections).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "audio/sound/sound.h"
#include "tests/audio/programme_timeline.h"
#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/audio/tone_analysis.h"
#include "tests/support/fault_relay.h"

namespace {

using Clock = std::chrono::steady_clock;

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

Clock::duration Seconds(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

RelayBreak Answer(std::string reply, int connections) {
  RelayBreak order;
  order.fault = RelayFault::CloseAndAnswer;
  order.answer = std::move(reply);
  order.connections = connections;
  return order;
}

RelayBreak Simply(RelayFault fault, double seconds = 0) {
  RelayBreak order;
  order.fault = fault;
  order.seconds = seconds;
  return order;
}

// A station's page, a few kilobytes as such pages are.
std::string WebPage() {
  std::string page = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<!DOCTYPE html>\n<html><head><title>Loopback "
                     "radio</title></head><body>\n";
  for (int line = 0; line < 40; ++line) page += "<p>The station is being serviced; please listen again later.</p>\n";
  return page + "</body></html>\n";
}
const std::string EmptyReply = "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: 0\r\n\r\n";

struct DropCase {
  const char* name;
  RelayBreak fault;
  bool newEncoder = false;             // the station comes back with other bytes: one join, then the other programme
  const char* programme = "programme_a";
  double faultOnAir = 0;               // unless 0, the fault comes at this second of the programme on air
  int replaysOnly = 0;                 // so many replies after the first hold only bytes the player has
};

const DropCase DropCases[] = {
    {"OrderlyClose", Simply(RelayFault::Close)},
    {"Reset", Simply(RelayFault::Reset)},
    {"StallOfFourSeconds", Simply(RelayFault::Stall, 4)},
    {"RefusedForTwoSeconds", Simply(RelayFault::CloseAndRefuse, 2)},
    {"RefusedForThreeSeconds", Simply(RelayFault::CloseAndRefuse, 3)},
    {"NotFoundForTwoSeconds", Simply(RelayFault::CloseAndNotFound, 2)},
    {"BackWithANewEncoder", Simply(RelayFault::CloseAndSwitch), true},
    {"AWebPageOnce", Answer(WebPage(), 1)},
    {"AWebPageTwice", Answer(WebPage(), 2)},
    {"AnEmptyReply", Answer(EmptyReply, 1)},
    {"AReplyOfOldBytesOnly", Simply(RelayFault::Close), false, "programme_a", 0, 1},
    // The programme is silent from 9 s to 15 s; the reconnect's burst begins 2 s before the
    // silence ends, and the old bytes go on 2 s past it.
    {"InsideDigitalSilence", Simply(RelayFault::Close), false, "programme_quiet", 17},
};

class Drop : public testing::TestWithParam<DropCase> {};

TEST_P(Drop, IsNotHeard) {
  const DropCase& drop = GetParam();
  ASSERT_TRUE(StartCapture());
  std::vector<float> programmeA = ProgrammeReference(drop.programme);
  std::vector<float> programmeB = ProgrammeReference("programme_b");
  StreamServer station, newEncoder;
  station.routes = {LiveStation(drop.programme)};
  station.routes[0].shortReplies = drop.replaysOnly;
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
  if (drop.faultOnAir > 0) {
    std::this_thread::sleep_until(station.onAir + Seconds(drop.faultOnAir - OnAirBefore));
  } else {
    PlayFor(PlayBeforeFault);
  }
  BreakFaultRelay(relay, drop.fault);
  size_t end = PlayFor(PlayAfterFault + drop.fault.seconds);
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

// Seconds from the start of heard until the tone is first heard for half a second on end; a
// negative number when it never is.
double SecondsUntilTone(const std::vector<float>& heard, double frequency) {
  constexpr double Step = 0.1;
  constexpr double Stretch = 0.5;
  for (size_t at = 0; at + FramesFor(Stretch) <= heard.size(); at += FramesFor(Step)) {
    std::vector<float> stretch(heard.begin() + static_cast<long>(at),
                               heard.begin() + static_cast<long>(at + FramesFor(Stretch)));
    if (SecondsOfTone(stretch, frequency) >= Stretch - 0.05) return static_cast<double>(at) / CaptureRate;
  }
  return -1;
}

constexpr const char* PlaylistType = "application/vnd.apple.mpegurl";
constexpr double HlsTone = 698;    // the fixture's HLS segments
constexpr double PlainTone = 440;  // tone_440.mp3

StreamRoute Fixed(std::string path, std::string contentType, std::string body) {
  StreamRoute route;
  route.path = std::move(path);
  route.contentType = std::move(contentType);
  route.body = std::move(body);
  return route;
}

// The fixture's segments under a live playlist: the same list on every reload, no end.
std::vector<StreamRoute> LiveHlsStation() {
  std::string playlist = FixtureBytes("hls/index.m3u8");
  for (const char* line : {"#EXT-X-PLAYLIST-TYPE:VOD\n", "#EXT-X-ENDLIST\n"}) {
    size_t found = playlist.find(line);
    if (found != std::string::npos) playlist.erase(found, std::string(line).size());
  }
  std::vector<StreamRoute> routes{Fixed("/hls/index.m3u8", PlaylistType, playlist)};
  for (int segment = 0; segment <= 6; ++segment) {
    std::string name = "hls/segment" + std::to_string(segment) + ".ts";
    routes.push_back(Fixed("/" + name, "video/mp2t", FixtureBytes(name)));
  }
  return routes;
}

// A plain MP3 station at every path, the playlist's among them.
std::vector<StreamRoute> PlainStation() {
  StreamRoute route = LiveRoute("tone_440.mp3", "audio/mpeg", 20);
  route.path = "*";
  return {route};
}

std::string RandomBytes(size_t count) {
  std::mt19937 generator(22);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

RelayBreak AnswerFor(double seconds, std::string reply, bool holdOpen, bool thenSwitch) {
  RelayBreak order;
  order.fault = RelayFault::CloseAndAnswer;
  order.seconds = seconds;
  order.answer = std::move(reply);
  order.holdOpen = holdOpen;
  order.thenSwitch = thenSwitch;
  return order;
}

const std::string Garbage = "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + RandomBytes(4096);
const std::string HeadAlone = "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n";

struct ChangeCase {
  const char* name;
  bool startsAsHls;   // else as a plain MP3 stream
  RelayBreak fault;   // its seconds: how long it lasts
  bool endsAsHls;     // what the URL serves once the fault is over
};

// Heard again within this of the fault's end: the reconnect policy's longest wait and its
// jitter, and where a segment's read stalls, the network's time-out before HLS gives it up.
constexpr double BackWithin = 12;
constexpr double BackAfterAStallWithin = 22;

const ChangeCase ChangeCases[] = {
    {"HlsThenGarbage", true, AnswerFor(10, Garbage, false, false), true},
    {"HlsThenGarbageThenAPlainStream", true, AnswerFor(10, Garbage, false, true), false},
    {"PlainThenHls", false, Simply(RelayFault::CloseAndSwitch), true},
};
// Each reload of the playlist and each try to open the stream again waits out the network's
// time-out here, so it takes over half a minute of this to try twice: long cases.
const ChangeCase LongChangeCases[] = {
    {"HlsThenAHeadAndNothing", true, AnswerFor(40, HeadAlone, true, false), true},
};

class Change : public testing::TestWithParam<ChangeCase> {};

TEST_P(Change, IsHeardAsWhatTheUrlServesNow) {
  const ChangeCase& change = GetParam();
  ASSERT_TRUE(StartCapture());
  StreamServer hls, plain;
  hls.routes = LiveHlsStation();
  plain.routes = PlainStation();
  ASSERT_TRUE(StartStreamServer(hls));
  ASSERT_TRUE(StartStreamServer(plain));
  FaultRelay relay;
  relay.serverPort = change.startsAsHls ? hls.port : plain.port;
  relay.switchPort = change.endsAsHls ? hls.port : plain.port;
  ASSERT_TRUE(StartFaultRelay(relay));

  SoundHandle stream = SoundStreamCreateUrl(FaultRelayUrl(relay, "/hls/index.m3u8").c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(stream, 0u) << SoundFailureText();
  SoundChannelPlay(stream, false);
  size_t start = CapturedFrames();
  PlayFor(1.5);
  ASSERT_GT(SecondsOfTone(CapturedSamples(start, CapturedFrames()), change.startsAsHls ? HlsTone : PlainTone), 0.5);
  auto faultBegan = Clock::now();
  BreakFaultRelay(relay, change.fault);
  std::this_thread::sleep_until(faultBegan + Seconds(change.fault.seconds));
  size_t over = CapturedFrames();
  bool stalled = change.fault.holdOpen;
  size_t end = PlayFor((stalled ? BackAfterAStallWithin : BackWithin) + 3);
  auto freeing = Clock::now();
  EXPECT_TRUE(SoundStreamFree(stream));
  EXPECT_LT(Clock::now() - freeing, std::chrono::seconds(1)) << "free returns at once";
  StopFaultRelay(relay);
  StopStreamServer(plain);
  StopStreamServer(hls);

  double back = SecondsUntilTone(CapturedSamples(over, end), change.endsAsHls ? HlsTone : PlainTone);
  EXPECT_GE(back, 0) << "the station was not heard again";
  EXPECT_LE(back, stalled ? BackAfterAStallWithin : BackWithin);
  if (change.fault.seconds > 0) {
    EXPECT_LE(relay.answered.load(), change.fault.seconds) << "the URL answering badly was tried under once a second";
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, Change, testing::ValuesIn(ChangeCases),
                         [](const auto& testCase) { return testCase.param.name; });
INSTANTIATE_TEST_SUITE_P(LongFaults, Change, testing::ValuesIn(LongChangeCases),
                         [](const auto& testCase) { return testCase.param.name; });

// After five seconds of a good stream, every reply brings the bytes the player has and a
// thousand new ones, then closes: a storm of connections if each were taken for a recovery.
TEST(ShortReplies, GetFewerThanAConnectionASecondAndRepeatNothing) {
  constexpr double Watched = 30;
  ASSERT_TRUE(StartCapture());
  std::vector<float> programme = ProgrammeReference("programme_a");
  StreamServer station;
  StreamRoute route = LiveStation("programme_a");
  route.shortReplies = 1 << 20;
  route.shortReplyNewBytes = 1000;
  station.routes = {route};
  ASSERT_TRUE(StartStreamServer(station));
  FaultRelay relay;
  relay.serverPort = station.port;
  ASSERT_TRUE(StartFaultRelay(relay));

  SoundHandle stream = SoundStreamCreateUrl(FaultRelayUrl(relay, "/station.mp3").c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(stream, 0u) << SoundFailureText();
  size_t start = CapturedFrames();
  SoundChannelPlay(stream, false);
  PlayFor(5);
  BreakFaultRelay(relay, RelayFault::Close);
  auto faultBegan = Clock::now();
  size_t end = PlayFor(Watched);
  int accepted = relay.accepted.load();
  SoundStreamFree(stream);
  StopFaultRelay(relay);
  StopStreamServer(station);

  EXPECT_LE(MostConnectionsWithin(relay, Seconds(Watched)), static_cast<size_t>(Watched));
  std::lock_guard<std::mutex> guard(relay.lock);
  ASSERT_GE(relay.acceptedAt.size(), 3u) << "the station was tried again";
  EXPECT_GT(relay.acceptedAt.back(), faultBegan + Seconds(Watched - 10)) << "and is still being tried";
  EXPECT_GT(accepted, 2);
  std::vector<TimelinePiece> pieces = Timeline(CapturedSamples(start, end), {&programme});
  EXPECT_EQ(Summarize(pieces).repeated, 0u) << "heard:\n" << Describe(pieces);
}

// A station down for well over a minute, its connections refused, then back: heard again
// within seconds, whenever in the back-off it returns. A long test.
TEST(LongOutage, IsHeardWithinSecondsOfTheStationsReturn) {
  constexpr double Down = 70;
  constexpr double HeardWithin = 12;
  ASSERT_TRUE(StartCapture());
  StreamServer station;
  station.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20)};
  station.routes[0].path = "/station.mp3";
  ASSERT_TRUE(StartStreamServer(station));
  FaultRelay relay;
  relay.serverPort = station.port;
  ASSERT_TRUE(StartFaultRelay(relay));

  SoundHandle stream = SoundStreamCreateUrl(FaultRelayUrl(relay, "/station.mp3").c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(stream, 0u) << SoundFailureText();
  SoundChannelPlay(stream, false);
  PlayFor(2);
  auto faultBegan = Clock::now();
  BreakFaultRelay(relay, RelayFault::CloseAndRefuse, Down);
  std::this_thread::sleep_until(faultBegan + Seconds(Down));
  size_t back = CapturedFrames();
  size_t end = PlayFor(HeardWithin + 2);
  SoundStreamFree(stream);
  StopFaultRelay(relay);
  StopStreamServer(station);

  double heardAfter = SecondsUntilTone(CapturedSamples(back, end), PlainTone);
  EXPECT_GE(heardAfter, 0) << "the station was not heard again";
  EXPECT_LE(heardAfter, HeardWithin);
}

}  // namespace
