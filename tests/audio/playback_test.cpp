// Every radio format, served at real-time pace after a burst, is heard as its tone, whole: at a
// rate of megabits a second too, and behind a tag of megabytes.
#include <gtest/gtest.h>

#include <numbers>
#include <random>

#include "audio/sound/sound.h"
#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/audio/tone_analysis.h"

namespace {

constexpr double FixtureSeconds = 20;
constexpr double ToneRms = 0.5 / std::numbers::sqrt2;  // the fixtures' tone at full volume

struct FormatCase {
  const char* name;
  const char* fixture;
  const char* contentType;  // "" sends none: the format is probed
  double frequency;
  bool icy = false;         // "ICY 200 OK" with metadata blocks
  size_t cutBytes = 0;      // the stream starts this far into the file, as a joined broadcast does
};

const FormatCase FormatCases[] = {
    {"Mp3", "tone_440.mp3", "audio/mpeg", 440},
    {"Mp3JoinedMidFrame", "tone_440.mp3", "audio/mpeg", 440, false, 1001},
    {"Mp3Probed", "tone_440.mp3", "", 440, false, 1001},
    {"Aac", "tone_523.aac", "audio/aac", 523},
    {"AacProbed", "tone_523.aac", "application/octet-stream", 523, false, 777},
    {"HeAacIcy", "tone_494_he.aac", "audio/aacp", 494, true},
    {"Vorbis", "tone_660.ogg", "application/ogg", 660},
    {"Opus", "tone_587.opus", "audio/ogg; codecs=opus", 587},
    {"Flac", "tone_784.flac", "audio/flac", 784},
    {"IcyMp3", "tone_440.mp3", "audio/mpeg", 440, true, 1001},
    {"IcyAacPlus", "tone_523.aac", "audio/aacp", 523, true},
};

class FormatPlayback : public testing::TestWithParam<FormatCase> {};

// The tone at its frequency and full level in every 50 ms: no gap, no glitch, no stray bytes.
void ExpectWholeTone(const std::vector<float>& heard, double frequency) {
  ASSERT_GT(heard.size(), FramesFor(1.0));
  EXPECT_NEAR(ZeroCrossingFrequency(heard), frequency, frequency * 0.02);
  EXPECT_GT(ToneShare(heard, frequency), 0.97);
  size_t index = 0;
  for (const auto& window : Windows(heard, FramesFor(0.05))) {
    EXPECT_NEAR(Rms(window), ToneRms, ToneRms * 0.1) << "in the window at " << index * 0.05 << " s";
    ++index;
  }
}

TEST_P(FormatPlayback, PlaysTheToneWithoutGaps) {
  const FormatCase& format = GetParam();
  ASSERT_TRUE(StartCapture());
  StreamServer server;
  StreamRoute route = LiveRoute(format.fixture, format.contentType, FixtureSeconds);
  route.body.erase(0, format.cutBytes);
  route.icy = format.icy;
  server.routes = {route};
  ASSERT_TRUE(StartStreamServer(server));
  std::vector<float> heard = CaptureStream(StreamServerUrl(server, route.path), 2.5);
  StopStreamServer(server);
  ExpectWholeTone(heard, format.frequency);
  EXPECT_EQ(server.metadataServed.load(), format.icy ? 1 : 0) << "metadata blocks were woven in";
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatPlayback, testing::ValuesIn(FormatCases),
                         [](const auto& testCase) { return testCase.param.name; });

TEST(HlsPlayback, PlaysThePlaylistsSegments) {
  ASSERT_TRUE(StartCapture());
  StreamServer server;
  server.routes.push_back({"/hls/index.m3u8", "application/vnd.apple.mpegurl", FixtureBytes("hls/index.m3u8")});
  for (int segment = 0; segment <= 6; ++segment) {
    std::string name = "hls/segment" + std::to_string(segment) + ".ts";
    server.routes.push_back({"/" + name, "video/mp2t", FixtureBytes(name)});
  }
  ASSERT_TRUE(StartStreamServer(server));
  // Past the first segment's end, so the change of segment is heard too.
  std::vector<float> heard = CaptureStream(StreamServerUrl(server, "/hls/index.m3u8"), 3.5);
  StopStreamServer(server);
  ExpectWholeTone(heard, 698);
}

// FLAC of 24 bits at 192 kHz, about 3.8 Mbit/s, sent in real time: the reader takes in what
// the network carries, and the stream plays on without a gap.
TEST(HighRate, PlaysInRealTimeWithoutGaps) {
  ASSERT_TRUE(StartCapture());
  StreamServer server;
  server.routes = {LiveRoute("high_rate_880.flac", "audio/flac", 30)};
  ASSERT_TRUE(StartStreamServer(server));
  std::vector<float> heard = CaptureStream(StreamServerUrl(server, "/high_rate_880.flac"), 20);
  StopStreamServer(server);
  ExpectWholeTone(heard, 880);
}

// An ID3v2.3 tag of one attached picture of pictureBytes.
std::string PictureTag(size_t pictureBytes) {
  std::mt19937 generator(3);
  std::string frame = std::string("\0image/jpeg\0\x03\0", 14);
  for (size_t i = 0; i < pictureBytes; ++i) frame.push_back(static_cast<char>(generator()));
  auto bigEndian = [](size_t value, int shift) {
    std::string bytes;
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<char>((value >> (i * shift)) & ((1u << shift) - 1)));
    return bytes;
  };
  frame = "APIC" + bigEndian(frame.size(), 8) + std::string(2, '\0') + frame;
  return std::string("ID3\x03\0\0", 6) + bigEndian(frame.size(), 7) + frame;
}

struct TagCase {
  const char* name;
  size_t pictureBytes;
  bool stream;  // the audio after the tag comes in real time, as a podcast's stream; else at once
};

const TagCase TagCases[] = {
    {"ThreeMegabytesInAFile", 3'000'000, false},
    {"EightMegabytesInAFile", 8'000'000, false},
    {"ThreeMegabytesBeforeAStream", 3'000'000, true},
};

class LargeTag : public testing::TestWithParam<TagCase> {};

TEST_P(LargeTag, CostsOnlyItsTransfer) {
  const TagCase& tag = GetParam();
  ASSERT_TRUE(StartCapture());
  StreamServer server;
  StreamRoute route = LiveRoute("tone_440.mp3", "audio/mpeg", FixtureSeconds);
  std::string before = PictureTag(tag.pictureBytes);
  if (tag.stream) {
    route.burstSeconds += static_cast<double>(before.size()) / route.bytesPerSecond;
  } else {
    route.bytesPerSecond = 0;
  }
  route.body = before + route.body;
  server.routes = {route};
  ASSERT_TRUE(StartStreamServer(server));
  std::vector<float> heard = CaptureStream(StreamServerUrl(server, route.path), 2.5);
  StopStreamServer(server);
  ExpectWholeTone(heard, 440);
}

INSTANTIATE_TEST_SUITE_P(Mp3, LargeTag, testing::ValuesIn(TagCases),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
