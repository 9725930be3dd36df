// Streams that change under the player: a chained Ogg stream whose next song has another rate
// and layout, and a station whose server restarts.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/sound/sound.h"
#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/audio/tone_analysis.h"

namespace {

// Every 40 ms either the tone or silence, or the step between them: never noise. The step
// leaves an error of at most 0.024 in a window; noise 30 dB below the tone leaves more than 0.03.
void ExpectOnlyToneOrSilence(const std::vector<float>& heard, std::initializer_list<double> frequencies) {
  size_t index = 0;
  for (const auto& window : Windows(heard, FramesFor(0.04))) {
    double noise = 1;
    for (double frequency : frequencies) noise = std::min(noise, NoiseRms(window, frequency));
    ASSERT_LT(noise, 0.03) << "noise in the window at " << index * 0.04 << " s";
    ++index;
  }
}

TEST(ChainedOgg, PlaysOnIntoASongWithAnotherRateAndLayout) {
  ASSERT_TRUE(StartCapture());
  StreamServer server;
  // Four seconds of 440 Hz stereo at 44.1 kHz, then eight of 880 Hz mono at 22.05 kHz. Paced
  // at the first song's rate: the second, with half the bytes per second, just comes early.
  server.routes = {LiveRoute("chained.ogg", "application/ogg", 12)};
  server.routes[0].bytesPerSecond = static_cast<double>(FixtureBytes("chain_song1.ogg").size()) / 4;
  ASSERT_TRUE(StartStreamServer(server));
  std::vector<float> heard = CaptureStream(StreamServerUrl(server, "/chained.ogg"), 7.0);
  StopStreamServer(server);
  ASSERT_FALSE(heard.empty());
  EXPECT_GT(SecondsOfTone(heard, 440), 3.0);
  EXPECT_GT(SecondsOfTone(heard, 880), 2.0) << "the second song is heard, mono on both sides at full level";
  ExpectOnlyToneOrSilence(heard, {440, 880});
}

TEST(Reconnect, ToneIsBackWithinFiveSecondsOfAServerRestart) {
  ASSERT_TRUE(StartCapture());
  StreamServer server;
  server.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20)};
  server.routes[0].burstSeconds = 1;  // so that a two-second outage runs the buffer dry
  ASSERT_TRUE(StartStreamServer(server));
  SoundHandle stream = SoundStreamCreateUrl(StreamServerUrl(server, "/tone_440.mp3").c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(stream, 0u) << SoundFailureText();
  SoundChannelPlay(stream, false);
  size_t start = CapturedFrames();
  PlayFor(1.0);

  // Down long enough that the player's buffer runs dry and its first try is refused.
  StopStreamServer(server);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(StartStreamServer(server)) << "port " << server.port << " taken meanwhile";
  size_t restarted = CapturedFrames();
  size_t end = PlayFor(5.0);
  SoundStreamFree(stream);
  StopStreamServer(server);

  std::vector<float> before = CapturedSamples(start, restarted);
  std::vector<float> after = CapturedSamples(restarted, end);
  EXPECT_EQ(Peak(CapturedSamples(restarted - FramesFor(0.3), restarted)), 0.0) << "the drop was heard as silence";
  EXPECT_GT(SecondsOfTone(after, 440), 1.0) << "the tone came back";
  EXPECT_GT(SecondsOfTone(CapturedSamples(end - FramesFor(0.5), end), 440), 0.45) << "and stayed";
  ExpectOnlyToneOrSilence(before, {440});
  ExpectOnlyToneOrSilence(after, {440});
  EXPECT_EQ(server.connectionsServed.load(), 2);
}

}  // namespace
