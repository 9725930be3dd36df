// The diagnostic command: its exit status tells success, a failed stream and a wrong call apart.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/audio/sound_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_port.h"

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

}  // namespace
