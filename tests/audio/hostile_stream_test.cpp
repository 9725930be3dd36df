// Streams whose audio or playlists are built to hang the engine or exhaust its memory: frames
// longer than the ring, a WAV that declares 1 Hz, HLS masters that list themselves hundreds or
// thousands of times, nest without end or run on for megabytes. Create returns within its limit with a
// playing stream or 0, free returns at once, and the process stays within its memory bound.
//
// A watchdog ends the process with a message when a case overruns its time or memory bound,
// so a broken engine fails the test instead of hanging it or filling the machine's memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "audio/sound/sound.h"
#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/audio/tone_analysis.h"

namespace {

// Create's own limit is 10 s; a little more for a loaded machine.
constexpr auto CreateLimit = std::chrono::seconds(15);
// Free stops the thread and closes the connection without waiting on the network.
constexpr auto FreeLimit = std::chrono::seconds(2);
// What one case may add to the process's resident memory, from its start to its peak. Measured
// per case: up to 80 MB in the optimised build, up to 260 MB under the sanitizers, whose
// quarantine keeps what was freed (the most: the 1 Hz WAV's converter, and the 40 MB playlist,
// which the test itself holds twice). Before these mends the 1 Hz WAV took over 900 MB and the
// self-listing master grew by over 1 GB/s, so either is caught within a second.
constexpr long GrowthBoundKb = 400 * 1024;
constexpr auto CaseLimit = std::chrono::seconds(40);

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long value = -1;
  while (status >> name) {
    if (name == field) {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return value;
}

// Ends the process when the case runs past CaseLimit or its memory past the bound.
class Watchdog {
 public:
  Watchdog() : startKb_(StatusKb("VmRSS:")), thread_([this] { Watch(); }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }

  void ExpectWithinMemoryBound() const {
    long growth = StatusKb("VmHWM:") - startKb_;
    std::fprintf(stderr, "peak resident memory: %ld KB above the case's start\n", growth);
    EXPECT_LT(growth, GrowthBoundKb);
  }

 private:
  void Watch() {
    auto until = std::chrono::steady_clock::now() + CaseLimit;
    while (!done_) {
      long rss = StatusKb("VmRSS:");
      const char* fault = rss - startKb_ > GrowthBoundKb                          ? "resident memory passed its bound"
                          : std::chrono::steady_clock::now() > until ? "the case ran past its time limit"
                                                                     : nullptr;
      if (fault) {
        std::fprintf(stderr, "FAILED: %s (%ld KB resident)\n", fault, rss);
        std::fflush(stderr);
        _exit(1);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  const long startKb_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A WAV header that declares rate Hz, mono 16-bit, followed by a square wave of samples.
std::string WavAt(uint32_t rate, uint32_t samples) {
  auto le = [](uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
  };
  std::string data;
  for (uint32_t i = 0; i < samples; ++i) data += le(i % 2 ? 8000 : static_cast<uint16_t>(-8000), 2);
  std::string format = le(1, 2) + le(1, 2) + le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2);
  std::string body = "WAVEfmt " + le(16, 4) + format + "data" + le(static_cast<uint32_t>(data.size()), 4) + data;
  return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

StreamRoute Route(std::string path, std::string contentType, std::string body) {
  StreamRoute route;
  route.path = std::move(path);
  route.contentType = std::move(contentType);
  route.body = std::move(body);
  return route;
}

struct Outcome {
  SoundHandle stream = 0;
  std::string failure;
  std::chrono::steady_clock::duration took{};
};

Outcome Create(const std::string& url) {
  auto before = std::chrono::steady_clock::now();
  Outcome outcome;
  outcome.stream = SoundStreamCreateUrl(url.c_str(), 0, 0, nullptr, nullptr);
  outcome.took = std::chrono::steady_clock::now() - before;
  outcome.failure = SoundFailureText();
  return outcome;
}

// Plays the stream for seconds, frees it and returns the left channel heard after the first
// fifth of a second.
std::vector<float> PlayAndFree(SoundHandle stream, double seconds) {
  SoundChannelPlay(stream, false);
  size_t from = CapturedFrames();
  size_t to = PlayFor(seconds);
  auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(SoundStreamFree(stream));
  EXPECT_LT(std::chrono::steady_clock::now() - before, FreeLimit) << "free returns at once";
  return CapturedSamples(from + FramesFor(0.2), to);
}

struct FrameCase {
  const char* name;
  std::function<StreamRoute()> route;
  double frequency;  // the tone heard whole; 0: it plays or is refused, whatever it sounds like
};

const FrameCase FrameCases[] = {
    {"Flac65535SampleFrames", [] { return LiveRoute("long_frames_622.flac", "audio/flac", 6); }, 622},
    {"Flac16kMono16384SampleFrames", [] { return LiveRoute("long_frames_370_16k.flac", "audio/flac", 6); }, 370},
    {"WavDeclaring1Hz", [] { return Route("/one_hertz.wav", "audio/wav", WavAt(1, 20000)); }, 0},
    {"WavDeclaringTheHighestRate", [] { return Route("/fast.wav", "audio/wav", WavAt(0x7fffffff, 20000)); }, 0},
};

class LongFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(LongFrames, PlayWithinTheLimit) {
  Watchdog watchdog;
  ASSERT_TRUE(StartCapture());
  StreamServer server;
  server.routes = {GetParam().route()};
  ASSERT_TRUE(StartStreamServer(server));
  Outcome created = Create(StreamServerUrl(server, server.routes[0].path));
  EXPECT_LT(created.took, CreateLimit);
  double frequency = GetParam().frequency;
  if (frequency > 0) {
    ASSERT_NE(created.stream, 0u) << created.failure;
    std::vector<float> heard = PlayAndFree(created.stream, 3.0);
    // Every 20 ms window holds the tone at its level: no frame lost in part, no gap.
    EXPECT_NEAR(SecondsOfTone(heard, frequency), 2.8, 0.05);
  } else if (created.stream != 0) {
    PlayAndFree(created.stream, 2.0);
  }
  StopStreamServer(server);
  watchdog.ExpectWithinMemoryBound();
}

INSTANTIATE_TEST_SUITE_P(Streams, LongFrames, testing::ValuesIn(FrameCases),
                         [](const auto& testCase) { return testCase.param.name; });

constexpr const char* PlaylistType = "application/vnd.apple.mpegurl";

std::string Master(int variants, const std::function<std::string(int)>& uri) {
  std::string text = "#EXTM3U\n";
  for (int n = 1; n <= variants; ++n) {
    text += "#EXT-X-STREAM-INF:BANDWIDTH=" + std::to_string(n) + "\n" + uri(n) + "\n";
  }
  return text;
}

std::string ItselfWithQuery(int n) { return "master.m3u8?" + std::to_string(n); }
std::string PathOfVariant(int n) { return "/v" + std::to_string(n); }

// The same text at every path.
std::vector<StreamRoute> EveryPath(std::string text) { return {Route("*", PlaylistType, std::move(text))}; }

// The fixture's media playlist with its segments, under /hls/.
std::vector<StreamRoute> MediaRoutes() {
  std::vector<StreamRoute> routes{Route("/hls/index.m3u8", PlaylistType, FixtureBytes("hls/index.m3u8"))};
  for (int segment = 0; segment <= 6; ++segment) {
    std::string name = "hls/segment" + std::to_string(segment) + ".ts";
    routes.push_back(Route("/" + name, "video/mp2t", FixtureBytes(name)));
  }
  return routes;
}

struct PlaylistCase {
  const char* name;
  std::function<std::vector<StreamRoute>()> routes;  // the stream is /master.m3u8
  bool plays;                                        // the fixture's 698 Hz tone; else refused
};

const PlaylistCase PlaylistCases[] = {
    {"MasterListingItself300Times",
     [] { return EveryPath(Master(300, ItselfWithQuery)); },
     false},
    {"MasterOf20000VariantsAllMasters",
     [] { return EveryPath(Master(20000, PathOfVariant)); },
     false},
    {"MastersNestedWithoutEnd",
     [] {
       std::vector<StreamRoute> routes;
       for (int level = 0; level < 50; ++level) {
         routes.push_back(Route(level == 0 ? "/master.m3u8" : "/m" + std::to_string(level), PlaylistType,
                                Master(3, [&](int) { return "/m" + std::to_string(level + 1); })));
       }
       return routes;
     },
     false},
    {"MasterFarLongerThanAnyPlaylist",
     [] { return EveryPath(Master(200000, PathOfVariant)); },
     false},
    {"MediaPlaylistFarLongerThanAny",
     [] {
       std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
       while (text.size() < 40 * 1024 * 1024) text += "#EXTINF:2.0,\n/hls/segment0.ts\n";
       return std::vector{Route("/master.m3u8", PlaylistType, std::move(text))};
     },
     false},
    {"SegmentsThatAreSelfListingMasters",
     [] {
       std::string media = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
       for (int n = 0; n < 20; ++n) media += "#EXTINF:2.0,\n/s" + std::to_string(n) + "\n";
       return std::vector{Route("/master.m3u8", PlaylistType, media + "#EXT-X-ENDLIST\n"),
                          Route("*", PlaylistType, Master(300, [](int n) { return "/s?" + std::to_string(n); }))};
     },
     false},
    {"LiveReloadThatTurnsIntoASelfListingMaster",
     [] {
       StreamRoute live = Route("/master.m3u8", PlaylistType, "#EXTM3U\n#EXT-X-TARGETDURATION:2\n");
       live.laterBody = Master(300, ItselfWithQuery);
       return std::vector{live, Route("*", PlaylistType, live.laterBody)};
     },
     false},
    {"MasterChoosesTheHighestBandwidth",
     [] {
       std::vector<StreamRoute> routes = MediaRoutes();
       routes.push_back(Route("/master.m3u8", PlaylistType,
                              "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=64000\nlow/index.m3u8\n"
                              "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=900000,BANDWIDTH=128000\nhls/index.m3u8\n"
                              "#EXT-X-STREAM-INF:BANDWIDTH=96000\nmid/index.m3u8\n"));
       return routes;
     },
     true},
    {"MasterOfAMaster",
     [] {
       std::vector<StreamRoute> routes = MediaRoutes();
       routes.push_back(Route("/master.m3u8", PlaylistType, "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n/inner.m3u8\n"));
       routes.push_back(
           Route("/inner.m3u8", PlaylistType, "#EXTM3U\r\n#EXT-X-STREAM-INF:BANDWIDTH=1\r\nhls/index.m3u8\r\n"));
       return routes;
     },
     true},
};

class HostilePlaylists : public testing::TestWithParam<PlaylistCase> {};

TEST_P(HostilePlaylists, CreateEndsWithinTheLimitAndTheMemoryBound) {
  Watchdog watchdog;
  ASSERT_TRUE(StartCapture());
  StreamServer server;
  server.routes = GetParam().routes();
  ASSERT_TRUE(StartStreamServer(server));
  Outcome created = Create(StreamServerUrl(server, "/master.m3u8"));
  EXPECT_LT(created.took, CreateLimit);
  if (GetParam().plays) {
    ASSERT_NE(created.stream, 0u) << created.failure;
    EXPECT_NEAR(SecondsOfTone(PlayAndFree(created.stream, 2.5), 698), 2.3, 0.05);
  } else {
    EXPECT_EQ(created.stream, 0u);
    EXPECT_FALSE(SoundStreamFree(created.stream));
  }
  StopStreamServer(server);
  watchdog.ExpectWithinMemoryBound();
}

INSTANTIATE_TEST_SUITE_P(Playlists, HostilePlaylists, testing::ValuesIn(PlaylistCases),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
