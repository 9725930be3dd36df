// A URL longer than FFmpeg can use names a stream that cannot be opened: create refuses it
// before anything reaches the network and without a copy of it, however long it is. The server
// here answers every path, so a URL cut short on its way would still play.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio/sound/sound.h"
#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#ifndef _WIN32
#include "tests/support/peak_memory.h"
#endif

namespace {

constexpr size_t LongestUrl = 8192;  // as sound.h promises

class LongUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartCapture());
    StreamRoute route = LiveRoute("tone_440.mp3", "audio/mpeg", 20);
    route.path = "*";
    server_.routes = {route};
    ASSERT_TRUE(StartStreamServer(server_));
  }
  void TearDown() override { StopStreamServer(server_); }

  // A URL of this server of exactly size bytes.
  std::string UrlOfSize(size_t size) {
    std::string url = StreamServerUrl(server_, "/");
    url.resize(size, 'x');
    return url;
  }

  StreamServer server_;
};

TEST_F(LongUrl, AUrlAtTheLimitIsOpened) {
  SoundHandle handle = SoundStreamCreateUrl(UrlOfSize(LongestUrl).c_str(), 0, 0, nullptr, nullptr);
  EXPECT_NE(handle, 0u) << SoundFailureText();
  SoundStreamFree(handle);
}

TEST_F(LongUrl, ALongerUrlIsRefusedBeforeAnyConnection) {
  for (size_t size : {LongestUrl + 1, size_t{100000000}}) {
    SCOPED_TRACE(size);
    std::string url = UrlOfSize(size);
#ifndef _WIN32
    ASSERT_TRUE(ResetPeakResident());
    uint64_t before = Resident();
#endif
    SoundHandle handle = SoundStreamCreateUrl(url.c_str(), 0, 0, nullptr, nullptr);
    EXPECT_EQ(handle, 0u);
    EXPECT_NE(std::strstr(SoundFailureText(), "URL longer than 8192 bytes"), nullptr) << SoundFailureText();
    EXPECT_EQ(server_.connectionsServed.load(), 0);
#ifndef _WIN32
    // Nothing of the URL is copied, not even for a moment. Under Wine the process's memory is
    // not measured here.
    uint64_t peak = PeakResident() - before;
    EXPECT_LE(peak, uint64_t{4} << 20) << "the refusal peaked at " << peak << " bytes";
#endif
    SoundStreamFree(handle);
  }
}

}  // namespace
