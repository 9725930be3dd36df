// The program's stream player over the sound library, heard in the captured output: the volume
// it starts a stream at, the volume it keeps while nothing plays, and what a new URL stops.
#include "audio/stream_player.h"

#include <gtest/gtest.h>

#include <numbers>

#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/audio/tone_analysis.h"

namespace {

constexpr double FullToneRms = 0.5 / std::numbers::sqrt2;  // the fixtures' tone at volume 1.0
constexpr double Settled = 0.15;  // seconds after a call by which its effect is in the sound

class StreamPlayerSound : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartCapture());
    server.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20), LiveRoute("tone_1000.mp3", "audio/mpeg", 20)};
    ASSERT_TRUE(StartStreamServer(server));
  }
  void TearDown() override {
    SoundStreamFree(player.streamHandle);
    StopStreamServer(server);
  }

  std::string Url(const char* path) { return StreamServerUrl(server, path); }

  // What was heard from Settled after now until seconds later.
  std::vector<float> HearFor(double seconds) { return ::HearFor(seconds, Settled); }

  StreamServer server;
  StreamPlayer player;
};

TEST_F(StreamPlayerSound, TheFirstStationStartsAtTheStartVolume) {
  PlayUrl(player, Url("/tone_440.mp3"));  // frees handle 0 first, harmlessly
  ASSERT_NE(player.streamHandle, 0u) << SoundFailureText();
  EXPECT_EQ(player.streamUrl, Url("/tone_440.mp3"));
  std::vector<float> heard = HearFor(0.6);
  EXPECT_NEAR(Rms(heard), FullToneRms * 0.5, FullToneRms * 0.06);
  EXPECT_GT(ToneShare(heard, 440), 0.95);
}

TEST_F(StreamPlayerSound, AVolumeSetWhileNothingPlaysReachesTheNextStation) {
  SetVolume(player, 100);
  EXPECT_EQ(player.streamHandle, 0u);
  PlayUrl(player, Url("/tone_440.mp3"));
  ASSERT_NE(player.streamHandle, 0u) << SoundFailureText();
  EXPECT_NEAR(Rms(HearFor(0.5)), FullToneRms, FullToneRms * 0.06);
  SetVolume(player, 0);
  EXPECT_EQ(Peak(HearFor(0.4)), 0.0) << "at 0 the stream runs on, silent";
  SetVolume(player, 100);
  EXPECT_NEAR(Rms(HearFor(0.4)), FullToneRms, FullToneRms * 0.06);
}

TEST_F(StreamPlayerSound, ANewStationReplacesTheOneThatPlayed) {
  PlayUrl(player, Url("/tone_440.mp3"));
  HearFor(0.4);
  PlayUrl(player, Url("/tone_1000.mp3"));
  ASSERT_NE(player.streamHandle, 0u) << SoundFailureText();
  std::vector<float> heard = HearFor(0.5);
  EXPECT_GT(ToneShare(heard, 1000), 0.95);
  EXPECT_LT(ToneAmplitude(heard, 440), 0.01);
}

TEST_F(StreamPlayerSound, AStationThatFailsStillStopsTheOneThatPlayed) {
  for (const std::string failing : {"http://127.0.0.1:9/nothing-listens", ""}) {
    PlayUrl(player, Url("/tone_440.mp3"));
    ASSERT_GT(Rms(HearFor(0.4)), FullToneRms * 0.4) << "it played before";
    PlayUrl(player, failing);
    EXPECT_EQ(player.streamHandle, 0u);
    EXPECT_EQ(player.streamUrl, failing);
    EXPECT_EQ(Peak(HearFor(0.4)), 0.0) << "silence after " << failing;
    SetVolume(player, 80);  // on handle 0: harmless
  }
}

}  // namespace
