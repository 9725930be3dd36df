// Gain and free, measured in the captured sound: a change is heard within 100 ms of the call,
// free leaves silence within 100 ms, and two stations never sound together.
#include <gtest/gtest.h>

#include <chrono>
#include <numbers>
#include <thread>

#include "audio/sound/sound.h"
#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/audio/tone_analysis.h"
#include "tests/support/scripted_server.h"

namespace {

constexpr double ToneRms = 0.5 / std::numbers::sqrt2;
constexpr double HeardWithin = 0.1;  // seconds after a call by which its effect is in the sound

class LiveStation : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartCapture());
    server.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20), LiveRoute("tone_1000.mp3", "audio/mpeg", 20)};
    ASSERT_TRUE(StartStreamServer(server));
  }
  void TearDown() override { StopStreamServer(server); }

  SoundHandle Create(const std::string& path) {
    return SoundStreamCreateUrl(StreamServerUrl(server, path).c_str(), 0, 0, nullptr, nullptr);
  }

  StreamServer server;
};

struct GainCase {
  float gain;
  double rms;  // of the 440 Hz tone at that gain
};

TEST_F(LiveStation, VolumeChangesAreHeardWithin100Ms) {
  const GainCase steps[] = {{1.0f, ToneRms}, {0.5f, ToneRms / 2}, {0.0f, 0.0}, {1.0f, ToneRms}, {0.25f, ToneRms / 4}};
  SoundHandle stream = Create("/tone_440.mp3");
  ASSERT_NE(stream, 0u) << SoundFailureText();
  ASSERT_TRUE(SoundChannelPlay(stream, false));
  PlayFor(0.3);
  for (const GainCase& step : steps) {
    ASSERT_TRUE(SoundChannelSetAttribute(stream, SoundAttribVolume, step.gain));
    size_t called = CapturedFrames();
    size_t end = PlayFor(0.6);
    std::vector<float> heard = CapturedSamples(called + FramesFor(HeardWithin), end);
    for (const auto& window : Windows(heard, FramesFor(0.02))) {
      if (step.gain == 0.0f) {
        ASSERT_EQ(Peak(window), 0.0) << "gain 0 is silence";
      } else {
        ASSERT_NEAR(Rms(window), step.rms, step.rms * 0.12) << "at gain " << step.gain;
      }
    }
  }
  EXPECT_TRUE(SoundStreamFree(stream));
}

TEST_F(LiveStation, OutOfRangeGainIsClampedAndOtherAttributesRefused) {
  SoundHandle stream = Create("/tone_440.mp3");
  ASSERT_NE(stream, 0u) << SoundFailureText();
  SoundChannelPlay(stream, false);
  EXPECT_FALSE(SoundChannelSetAttribute(stream, 1, 0.5f));
  EXPECT_TRUE(SoundChannelSetAttribute(stream, SoundAttribVolume, 7.0f));
  size_t called = CapturedFrames();
  std::vector<float> loud = CapturedSamples(called + FramesFor(HeardWithin), PlayFor(0.4));
  EXPECT_NEAR(Rms(loud), ToneRms, ToneRms * 0.1);
  EXPECT_TRUE(SoundChannelSetAttribute(stream, SoundAttribVolume, -3.0f));
  called = CapturedFrames();
  EXPECT_EQ(Peak(CapturedSamples(called + FramesFor(HeardWithin), PlayFor(0.4))), 0.0);
  SoundStreamFree(stream);
}

TEST_F(LiveStation, FreeFallsSilentWithin100MsAndClosesTheConnection) {
  SoundHandle stream = Create("/tone_440.mp3");
  ASSERT_NE(stream, 0u) << SoundFailureText();
  SoundChannelPlay(stream, false);
  size_t freed = PlayFor(0.5);
  ASSERT_TRUE(SoundStreamFree(stream));
  freed = std::max(freed, CapturedFrames());
  size_t end = PlayFor(0.6);
  EXPECT_NEAR(Rms(CapturedSamples(freed - FramesFor(0.3), freed)), ToneRms, ToneRms * 0.1) << "it played before";
  EXPECT_EQ(Peak(CapturedSamples(freed + FramesFor(HeardWithin), end)), 0.0);
  // The server learns of the closed connection at its next paced write.
  for (int tries = 0; tries < 100 && OpenConnections(server) > 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(OpenConnections(server), 0u);
  EXPECT_FALSE(SoundStreamFree(stream)) << "a freed handle is gone";
}

TEST_F(LiveStation, TwoStationsOneAfterTheOtherNeverSoundTogether) {
  size_t start = CapturedFrames();
  SoundHandle first = Create("/tone_440.mp3");
  ASSERT_NE(first, 0u) << SoundFailureText();
  SoundChannelPlay(first, false);
  PlayFor(0.6);
  SoundStreamFree(first);
  SoundHandle second = Create("/tone_1000.mp3");
  ASSERT_NE(second, 0u) << SoundFailureText();
  SoundChannelPlay(second, false);
  size_t end = PlayFor(0.8);
  SoundStreamFree(second);

  // A window that holds the end of one and the start of the other has them at amplitudes adding
  // up to one tone's; both at once would add up to more.
  bool heardFirst = false, heardSecond = false;
  for (const auto& window : Windows(CapturedSamples(start, end), FramesFor(0.02))) {
    double first440 = ToneAmplitude(window, 440), second1000 = ToneAmplitude(window, 1000);
    ASSERT_LT(first440 + second1000, 0.6) << "both stations at once";
    heardFirst |= first440 > 0.45;
    heardSecond |= second1000 > 0.45;
  }
  EXPECT_TRUE(heardFirst);
  EXPECT_TRUE(heardSecond);
}

TEST(StalledStation, FreeCutsOffABlockedRead) {
  ASSERT_TRUE(StartCapture());
  std::string mp3 = FixtureBytes("tone_440.mp3");
  // A second of audio, then nothing: the stream's thread waits in a network read.
  loopback::ScriptedServer server({loopback::Write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" +
                                                   mp3.substr(0, 16000)),
                                   loopback::HoldOpen(30000)});
  ASSERT_TRUE(server.Listening()) << server.Error();
  SoundHandle stream = SoundStreamCreateUrl(server.Url("/").c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(stream, 0u) << SoundFailureText();
  SoundChannelPlay(stream, false);
  PlayFor(1.5);
  auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(SoundStreamFree(stream));
  // The read time-out is 10 s; free must not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  EXPECT_TRUE(server.Finish().at(0).clientClosed);
}

}  // namespace
