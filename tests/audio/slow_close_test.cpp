// The output on a sound server whose closes are slow: a PulseAudio null sink with no other client
// takes one to two seconds to close a playback stream, because SDL's device thread waits for the
// server's next request before it lets a close go on. No switch may wait for such a close, nor
// for a server that stopped answering, and the stream switched to last must still be heard,
// alone. Only the end of the process waits for the output to close, and not for ever, and an end
// signal then ends it at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "audio/sound/sound.h"
#include "tests/audio/private_pulse.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/audio/tone_analysis.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/set_environment.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Switches = 20;
constexpr auto SwitchPause = std::chrono::milliseconds(250);
// Far below one slow close per switch, far above what opening a stream on the server costs.
constexpr double CallSecondsMost = 5.0;
constexpr auto SettleLimit = std::chrono::seconds(10);
// Far longer than the calls made meanwhile take on a busy machine.
constexpr auto StallLasts = std::chrono::seconds(4);
// The two seconds left to play, the five the end waits at most, and some to spare.
constexpr double EndSecondsMost = 12;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Waits until the server holds count playback streams; false when it does not within SettleLimit.
bool WaitForPlaybackStreams(const PrivatePulse& pulse, int count) {
  auto deadline = Clock::now() + SettleLimit;
  while (pulse.PlaybackStreams() != count) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The last second recorded, scaled to -1..1.
std::vector<float> LastRecordedSecond(const PrivatePulse& pulse) {
  std::string bytes = ReadFileBytes(pulse.Recording()).value_or("");
  size_t samples = bytes.size() / 2;
  size_t from = samples > CaptureRate ? samples - CaptureRate : 0;
  std::vector<float> heard;
  for (size_t i = from; i < samples; ++i) {
    auto low = static_cast<uint8_t>(bytes[2 * i]), high = static_cast<uint8_t>(bytes[2 * i + 1]);
    heard.push_back(static_cast<float>(static_cast<int16_t>(low | high << 8)) / 32768.0f);
  }
  return heard;
}

// Once the closes are done only one output stays on the server, and it plays the tone at
// frequency and nothing of the one at other.
void ExpectOnlyToneHeard(PrivatePulse& pulse, double frequency, double other) {
  EXPECT_TRUE(WaitForPlaybackStreams(pulse, 1)) << pulse.PlaybackStreams() << " playback streams";
  ASSERT_TRUE(pulse.StartRecording());
  auto deadline = Clock::now() + SettleLimit;
  double heard = 0;
  while ((heard = SecondsOfTone(LastRecordedSecond(pulse), frequency)) < 0.8 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_GT(heard, 0.8) << "the last station, " << frequency << " Hz, in the last second recorded";
  // The null sink may still render what it was given before the switch: the second after this
  // one holds only what plays now.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::vector<float> last = LastRecordedSecond(pulse);
  EXPECT_GT(SecondsOfTone(last, frequency), 0.95) << "the last station, " << frequency << " Hz, goes on";
  EXPECT_LT(ToneAmplitude(last, other), 0.01) << "the station before it, " << other << " Hz, is still heard";
}

TEST(SlowClose, SwitchesWaitForNoCloseAndTheLastStationPlaysAlone) {
  PrivatePulse pulse;
  ASSERT_TRUE(pulse.Ready()) << pulse.Error();
  SetEnvironment("SDL_AUDIODRIVER", "pulseaudio");
  SetEnvironment("PULSE_SERVER", pulse.Server().c_str());
  ASSERT_TRUE(SoundInit(SoundDefaultDevice, 44100, 0, 0, nullptr)) << SoundFailureText();
  StreamServer server;
  server.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20), LiveRoute("tone_1000.mp3", "audio/mpeg", 20)};
  ASSERT_TRUE(StartStreamServer(server));
  const std::string urls[] = {StreamServerUrl(server, "/tone_440.mp3"), StreamServerUrl(server, "/tone_1000.mp3")};

  // The player's switch: free the playing stream, open the next, play it.
  SoundHandle stream = 0;
  double inCalls = 0;
  for (int i = 0; i < Switches; ++i) {
    Clock::time_point freed = Clock::now();
    SoundStreamFree(stream);
    inCalls += SecondsSince(freed);
    stream = SoundStreamCreateUrl(urls[i % 2].c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(stream, 0u) << SoundFailureText();
    Clock::time_point played = Clock::now();
    EXPECT_TRUE(SoundChannelPlay(stream, false));
    inCalls += SecondsSince(played);
    SoundChannelSetAttribute(stream, SoundAttribVolume, 1.0f);
    std::this_thread::sleep_for(SwitchPause);
  }
  EXPECT_LT(inCalls, CallSecondsMost) << "free and play waited for the closes of the streams before";

  ExpectOnlyToneHeard(pulse, 1000, 440);
  SoundStreamFree(stream);
  EXPECT_TRUE(WaitForPlaybackStreams(pulse, 0)) << "the output is closed once nothing plays";
  StopStreamServer(server);
}

// The server stops answering while nothing plays, the output closed: the device has to be opened
// for the station, and that opening waits for the server. Play, a switch's free and the next
// play all return while the server still stands, and once it answers again the station switched
// to last is heard, alone.
TEST(SlowClose, NoCallWaitsForAnOpeningOnAServerThatStoppedAnswering) {
  PrivatePulse pulse;
  ASSERT_TRUE(pulse.Ready()) << pulse.Error();
  SetEnvironment("SDL_AUDIODRIVER", "pulseaudio");
  SetEnvironment("PULSE_SERVER", pulse.Server().c_str());
  ASSERT_TRUE(SoundInit(SoundDefaultDevice, 44100, 0, 0, nullptr)) << SoundFailureText();
  StreamServer server;
  server.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20), LiveRoute("tone_1000.mp3", "audio/mpeg", 20)};
  ASSERT_TRUE(StartStreamServer(server));
  SoundHandle first = SoundStreamCreateUrl(StreamServerUrl(server, "/tone_440.mp3").c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(first, 0u) << SoundFailureText();
  SoundHandle second = SoundStreamCreateUrl(StreamServerUrl(server, "/tone_1000.mp3").c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(second, 0u) << SoundFailureText();
  // The opening that SoundInit made to see that the output plays is closed again, and its
  // close is over a moment after its stream leaves the server.
  ASSERT_TRUE(WaitForPlaybackStreams(pulse, 0)) << "the output closes while nothing plays";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  pulse.Stall();
  std::atomic<bool> resumed{false};
  std::thread resumer([&] {
    std::this_thread::sleep_for(StallLasts);
    resumed = true;
    pulse.Resume();
  });
  EXPECT_TRUE(SoundChannelPlay(first, false));
  SoundStreamFree(first);
  EXPECT_TRUE(SoundChannelPlay(second, false));
  SoundChannelSetAttribute(second, SoundAttribVolume, 1.0f);
  bool waited = resumed;
  resumer.join();
  EXPECT_FALSE(waited) << "play or free waited for the server that stopped answering";

  ExpectOnlyToneHeard(pulse, 1000, 440);
  SoundStreamFree(second);
  EXPECT_TRUE(WaitForPlaybackStreams(pulse, 0)) << "the output is closed once nothing plays";
  StopStreamServer(server);
}

// efirator-play ends by returning from main, after which the output is closed before the process
// goes. A sound server that stops answering keeps that close from ever ending: the end waits for
// it five seconds and then goes regardless.
TEST(SlowClose, TheEndWaitsNoLongerThanFiveSecondsForAServerThatStoppedAnswering) {
  PrivatePulse pulse;
  ASSERT_TRUE(pulse.Ready()) << pulse.Error();
  SetEnvironment("SDL_AUDIODRIVER", "pulseaudio");
  SetEnvironment("PULSE_SERVER", pulse.Server().c_str());
  StreamServer server;
  server.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20)};
  ASSERT_TRUE(StartStreamServer(server));
  pid_t player = StartProgram({EFIRATOR_PLAY, StreamServerUrl(server, "/tone_440.mp3"), "2"});
  ASSERT_GT(player, 0);
  EXPECT_TRUE(WaitForPlaybackStreams(pulse, 1)) << "efirator-play plays";
  pulse.Stall();
  Clock::time_point stalled = Clock::now();
  int status = -1;
  while (waitpid(player, &status, WNOHANG) != player) {
    if (SecondsSince(stalled) > EndSecondsMost) {
      kill(player, SIGKILL);
      waitpid(player, &status, 0);
      ADD_FAILURE() << "efirator-play still ran " << EndSecondsMost << " s after the server stopped answering";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  pulse.Resume();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  StopStreamServer(server);
}

struct EndWaitCase {
  const char* name;
  int firstSignal;   // ends the playing; 0: it plays for two seconds
  int secondSignal;  // sent while the end waits for the output to close
};

const EndWaitCase EndWaitCases[] = {
    {"TermAfterTheTimeRanOut", 0, SIGTERM},
    {"InterruptAfterTheTimeRanOut", 0, SIGINT},
    {"TermAfterATerm", SIGTERM, SIGTERM},
    {"InterruptAfterAnInterrupt", SIGINT, SIGINT},
};

class SlowCloseEndSignal : public testing::TestWithParam<EndWaitCase> {};

// The end of efirator-play waits for a server that stopped answering; an end signal then ends
// the program by that signal, as it does while a stream is being opened, far sooner than the
// five seconds the wait may take, and its output goes from the server once it answers again.
TEST_P(SlowCloseEndSignal, EndsTheWaitForTheOutputAtOnce) {
  const EndWaitCase& c = GetParam();
  PrivatePulse pulse;
  ASSERT_TRUE(pulse.Ready()) << pulse.Error();
  SetEnvironment("SDL_AUDIODRIVER", "pulseaudio");
  SetEnvironment("PULSE_SERVER", pulse.Server().c_str());
  StreamServer server;
  server.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20)};
  ASSERT_TRUE(StartStreamServer(server));
  std::vector<std::string> argv = {EFIRATOR_PLAY, StreamServerUrl(server, "/tone_440.mp3")};
  if (c.firstSignal == 0) argv.push_back("2");
  pid_t player = StartProgram(argv);
  ASSERT_GT(player, 0);
  // The output opens once before the stream does: playing is a second past the station's answer.
  Clock::time_point started = Clock::now();
  while (server.connectionsServed.load() == 0 && SecondsSince(started) < SettleLimit.count()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  bool playing = server.connectionsServed.load() > 0 && WaitForPlaybackStreams(pulse, 1);
  pulse.Stall();
  if (c.firstSignal != 0) {
    kill(player, c.firstSignal);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past the two seconds, whenever they began
  }
  int early = 0;
  pid_t ended = waitpid(player, &early, WNOHANG);
  int status = -1;
  Clock::time_point signalled = Clock::now();
  if (ended == 0) {
    kill(player, c.secondSignal);
    status = WaitStatusWithin(player, 1000);
  }
  double took = SecondsSince(signalled);
  pulse.Resume();
  StopStreamServer(server);
  EXPECT_TRUE(playing) << "efirator-play did not play";
  ASSERT_EQ(ended, 0) << "efirator-play did not wait for the output to close: " << early;
  EXPECT_NE(status, -1) << "efirator-play still ran 1 s after the signal";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.secondSignal) << status;
  std::printf("ended %.3f s after the signal\n", took);
  EXPECT_TRUE(WaitForPlaybackStreams(pulse, 0)) << "the ended program's output stays on the server";
}

INSTANTIATE_TEST_SUITE_P(Signals, SlowCloseEndSignal, testing::ValuesIn(EndWaitCases),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
