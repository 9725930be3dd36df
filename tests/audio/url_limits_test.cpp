/*
 * Checks WhyFfmpegWouldCut against a table of URLs, with no network involved. Most rows come in
 * pairs, the longest part that is kept whole and the same part one byte longer, so a limit that is
 * off by one in either direction fails a row. Each row becomes a test of its own through the
 * parameterized fixture.
 */
#include "audio/sound/url_limits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(size_t bytes, char filler = 'a') { return std::string(bytes, filler); }

struct UrlCase {
  const char* name;
  std::string url;
  const char* cut;  // a word of the reason; nullptr: kept whole
};

// FFmpeg 5.1 keeps 4095 bytes of path and query, 1023 of user name and password, and hands
// "tcp://host:port" on in 1023 bytes (HTTP) or in 199 (behind TLS).
const UrlCase UrlCases[] = {
    {"PathAtTheLimit", "http://127.0.0.1:8000/" + Text(4094), nullptr},
    {"PathOneByteOver", "http://127.0.0.1:8000/" + Text(4095), "path"},
    {"QueryAtTheLimit", "http://127.0.0.1:8000/live?" + Text(4089), nullptr},
    {"QueryOneByteOver", "http://127.0.0.1:8000/live?" + Text(4090), "path"},
    {"QueryWithoutPathAtTheLimit", "http://127.0.0.1:8000?" + Text(4094), nullptr},
    {"QueryWithoutPathOneByteOver", "http://127.0.0.1:8000?" + Text(4095), "path"},
    {"LongFragmentIsNeverSent", "http://127.0.0.1:8000/live#" + Text(6000), nullptr},
    {"PathAtTheLimitBeforeAFragment", "http://127.0.0.1:8000/" + Text(4094) + "#x", nullptr},
    {"UserInfoAtTheLimit", "http://" + Text(1023, 'u') + "@127.0.0.1:8000/live", nullptr},
    {"UserInfoOneByteOver", "http://" + Text(1024, 'u') + "@127.0.0.1:8000/live", "password"},
    {"HostAtTheLimitWithAPort", "http://" + Text(1012, 'h') + ":8000/live", nullptr},
    {"HostOneByteOverWithAPort", "http://" + Text(1013, 'h') + ":8000/live", "host"},
    {"HostAtTheLimitWithoutAPort", "http://" + Text(1014, 'h') + "/live", nullptr},
    {"HostOneByteOverWithoutAPort", "http://" + Text(1015, 'h') + "/live", "host"},
    {"HttpsHostAtTheLimit", "https://" + Text(189, 'h') + "/live", nullptr},
    {"HttpsHostOneByteOver", "https://" + Text(190, 'h') + "/live", "host"},
    {"HttpsHostAtTheLimitWithAPort", "https://" + Text(188, 'h') + ":8443/live", nullptr},
    {"HttpsHostOneByteOverWithAPort", "https://" + Text(189, 'h') + ":8443/live", "host"},
    {"Ipv6Host", "http://[::1]:8000/live", nullptr},
    {"AnOrdinaryStation", "http://radio.example.net:8000/stream.mp3?sid=1", nullptr},
    {"NotHttp", "udp://" + Text(3000, 'h') + "/" + Text(5000), nullptr},
};

class UrlLimits : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlLimits, RefuseWhatFfmpegWouldCut) {
  const UrlCase& row = GetParam();
  std::string reason = WhyFfmpegWouldCut(row.url);
  if (row.cut) {
    // An empty reason fails here too, since no word is found in it.
    EXPECT_NE(reason.find(row.cut), std::string::npos) << reason;
  } else {
    EXPECT_EQ(reason, "");
  }
}

// The row names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Urls, UrlLimits, testing::ValuesIn(UrlCases),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
