// Without an output device every call is harmless and silent, and no stream is even fetched.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/sound/sound.h"
#include "tests/audio/sound_fixtures.h"

namespace {

struct DeviceCase {
  const char* name;
  const char* driver;  // SDL_AUDIODRIVER
  int device;
  uint32_t rate;
};

// The first row fails on the driver's name alone, with the default device and an ordinary rate.
// The other three name the disk driver and spoil one argument each, the device number or the rate,
// so a failing row points at one argument of SoundInit.
const DeviceCase DeviceCases[] = {
    {"NoSoundSystem", "no-such-driver", SoundDefaultDevice, 44100},
    {"NoSuchDevice", "disk", 99, 44100},
    {"DeviceZero", "disk", 0, 44100},
    {"NoRate", "disk", SoundDefaultDevice, 0},
};

class NoDevice : public testing::TestWithParam<DeviceCase> {};

TEST_P(NoDevice, LeavesEveryCallHarmless) {
  const DeviceCase& device = GetParam();
  setenv("SDL_AUDIODRIVER", device.driver, 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  EXPECT_FALSE(SoundInit(device.device, device.rate, 0, 0, nullptr));
  EXPECT_STRNE(SoundFailureText(), "");

  // The station is up and its URL good, so a create that gives 0 is not down to a server out of
  // reach. That 0 is then the handle passed to play, set attribute and free, each of which must
  // return false.
  StreamServer server;
  server.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20)};
  ASSERT_TRUE(StartStreamServer(server));
  SoundHandle stream = SoundStreamCreateUrl(StreamServerUrl(server, "/tone_440.mp3").c_str(), 0, 0, nullptr, nullptr);
  EXPECT_EQ(stream, 0u);
  EXPECT_FALSE(SoundChannelPlay(stream, false));
  EXPECT_FALSE(SoundChannelSetAttribute(stream, SoundAttribVolume, 1.0f));
  EXPECT_FALSE(SoundStreamFree(stream));
  StopStreamServer(server);
  EXPECT_EQ(server.connectionsServed.load(), 0) << "nothing is fetched that could not be heard";
}

INSTANTIATE_TEST_SUITE_P(Devices, NoDevice, testing::ValuesIn(DeviceCases),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
