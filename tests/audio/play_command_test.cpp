// The diagnostic command: its exit status tells success, a failed stream and a wrong call apart.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/audio/sound_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_port.h"
#include "tests/support/scripted_server.h"

namespace {

struct CommandCase {
  const char* name;
  std::vector<std::string> arguments;  // "$stream" stands for a playing station's URL
  int exitStatus;
};

const CommandCase CommandCases[] = {
    {"PlaysForTheGivenTime", {"$stream", "1.5"}, 0},
    {"RefusedStation", {"http://127.0.0.1:1/", "1"}, 1},
    {"LocalFile", {"file:/etc/hostname", "1"}, 1},
    {"NoUrl", {}, 2},
    {"UrlOutsideWindows1251", {"http://127.0.0.1:1/caf\xC3\xA9", "1"}, 2},
    {"SecondsNotANumber", {"$stream", "soon"}, 2},
    {"NegativeSeconds", {"$stream", "-1"}, 2},
    {"TooManyArguments", {"$stream", "1", "2"}, 2},
};

class PlayCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(PlayCommand, ExitsWithItsStatus) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  StreamServer server;
  server.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20)};
  ASSERT_TRUE(StartStreamServer(server));
  std::vector<std::string> argv{EFIRATOR_PLAY};
  for (const std::string& argument : GetParam().arguments) {
    argv.push_back(argument == "$stream" ? StreamServerUrl(server, "/tone_440.mp3") : argument);
  }
  EXPECT_EQ(RunProgram(argv, 20000).exitStatus, GetParam().exitStatus);
  StopStreamServer(server);
}

INSTANTIATE_TEST_SUITE_P(Calls, PlayCommand, testing::ValuesIn(CommandCases),
                         [](const auto& testCase) { return testCase.param.name; });

struct SignalCase {
  const char* name;
  int signal;
  bool playing;  // sent once the stream plays; else while create waits on a silent server
};

const SignalCase SignalCases[] = {
    {"TermWhileOpening", SIGTERM, false},
    {"InterruptWhileOpening", SIGINT, false},
    {"TermWhilePlaying", SIGTERM, true},
    {"InterruptWhilePlaying", SIGINT, true},
};

class PlayCommandSignal : public testing::TestWithParam<SignalCase> {};

// Opening ends by the signal itself, at once, although create could wait 10 s on that server;
// playing ends normally, the stream freed.
TEST_P(PlayCommandSignal, EndsTheProgramAtAnyMoment) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  const SignalCase& signalCase = GetParam();
  StreamServer radio;
  radio.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20)};
  ASSERT_TRUE(StartStreamServer(radio));
  loopback::ScriptedServer silent({loopback::HoldOpen(30000)});
  ASSERT_TRUE(silent.Listening()) << silent.Error();
  std::string url = signalCase.playing ? StreamServerUrl(radio, "/tone_440.mp3") : silent.Url("/live");
  pid_t pid = StartProgram({EFIRATOR_PLAY, url});
  ASSERT_GT(pid, 0);
  if (signalCase.playing) {
    for (int i = 0; i < 1000 && radio.connectionsServed.load() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(radio.connectionsServed.load(), 0) << "the program reached the station";
  }
  // Well into the opening, or past it once the station answered.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  kill(pid, signalCase.signal);
  int status = WaitStatusWithin(pid, 5000);
  ASSERT_NE(status, -1) << "the program was still running 5 s after the signal";
  if (signalCase.playing) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalCase.signal) << status;
  }
  silent.Stop();
  StopStreamServer(radio);
}

INSTANTIATE_TEST_SUITE_P(Signals, PlayCommandSignal, testing::ValuesIn(SignalCases),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
