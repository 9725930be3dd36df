// URLs that FFmpeg would cut on their way (url_limits.h) name a stream that cannot be opened as
// written: create refuses them before anything reaches the network, and one of any length without
// a copy of it; the URLs within the limits reach the server whole. The server here answers every
// path, so a URL cut short on its way would still play.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "audio/sound/sound.h"
#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#ifndef _WIN32
#include "tests/support/peak_memory.h"
#endif

namespace {

constexpr size_t LongestUrl = 8192;  // as sound.h promises
constexpr size_t LongestPath = 4095;  // the path and query FFmpeg 5.1 keeps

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

struct PathCase {
  const char* name;
  std::string path;  // after the server's address
  std::string sent;  // what the server is to be asked for; empty: the URL is refused
};

std::string Text(size_t bytes) { return std::string(bytes, 'x'); }

const PathCase PathCases[] = {
    {"PathOfTheLongestKept", "/" + Text(LongestPath - 1), "/" + Text(LongestPath - 1)},
    {"PathOneByteLonger", "/" + Text(LongestPath), ""},
    {"QueryToTheLongestKept", "/live?" + Text(LongestPath - 6), "/live?" + Text(LongestPath - 6)},
    {"QueryOneByteLonger", "/live?" + Text(LongestPath - 5), ""},
    {"FragmentPastTheLongestKept", "/live#" + Text(6000), "/live"},
};

class PathLimit : public LongUrl, public testing::WithParamInterface<PathCase> {};

TEST_P(PathLimit, ReachesTheServerWholeOrIsRefused) {
  const PathCase& row = GetParam();
  std::string url = StreamServerUrl(server_, row.path);
  SoundHandle handle = SoundStreamCreateUrl(url.c_str(), 0, 0, nullptr, nullptr);
  std::string reason = SoundFailureText();
  SoundStreamFree(handle);
  std::lock_guard<std::mutex> lock(server_.clientsLock);
  if (row.sent.empty()) {
    EXPECT_EQ(handle, 0u);
    EXPECT_NE(reason.find("path and query longer than 4095 bytes"), std::string::npos) << reason;
    EXPECT_TRUE(server_.requestedPaths.empty()) << "asked for " << server_.requestedPaths[0].size() << " bytes";
  } else {
    EXPECT_NE(handle, 0u) << reason;
    ASSERT_EQ(server_.requestedPaths.size(), 1u);
    EXPECT_EQ(server_.requestedPaths[0], row.sent) << "asked for " << server_.requestedPaths[0].size() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Urls, PathLimit, testing::ValuesIn(PathCases),
                         [](const auto& testCase) { return testCase.param.name; });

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
