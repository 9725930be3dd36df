// What DownloadToFile makes of the responses of a scripted loopback server: the status test, the
// headers, the three ways a body is framed, and heads that come in pieces or grow too long.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "directory/download.h"
#include "tests/directory/download_checks.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_server.h"
#include "tests/support/working_directory.h"

namespace {

using loopback::Close;
using loopback::HoldOpen;
using loopback::Pause;
using loopback::Write;

constexpr int LongerThanAnyWait = 15000;  // ms; a server that stays on while the client decides

struct ResponseCase {
  std::string name;
  std::vector<loopback::Step> script;
  bool stored;       // what DownloadToFile returns
  std::string body;  // what the file then holds; a failed download leaves EarlierPage
};

// Header lines of `length` bytes in all (at least 5): lines of 100 bytes and one of the rest.
std::string FillerLines(size_t length) {
  std::string lines;
  for (; length >= 200; length -= 100) lines += "X: " + std::string(95, 'f') + "\r\n";
  return lines + "X: " + std::string(length - 5, 'f') + "\r\n";
}

// A head of exactly `length` bytes, status line and empty line included, announcing `bodyLength`.
std::string HeadOfLength(size_t length, size_t bodyLength) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bodyLength) + "\r\n";
  return head + FillerLines(length - head.size() - 2) + "\r\n";
}

const std::string Letters = "abcdefghijklmnopqrstuvwxyz";
const std::string LargeBody = BodyBytes(100000);
const std::string MediumBody = BodyBytes(20000);

std::vector<ResponseCase> ResponseCases() {
  return {
      {"ContentLengthStopsBehindTheBody",
       {Write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA"),
        HoldOpen(LongerThanAnyWait)},
       true,
       "hello"},
      {"ContentLengthOverManyReads",
       {Write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + LargeBody.substr(0, 30000)),
        Pause(100), Write(LargeBody.substr(30000) + "EXTRA"), HoldOpen(LongerThanAnyWait)},
       true,
       LargeBody},
      {"Found302BodyIsStored",
       {Write("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: "
              "9\r\n\r\nmoved on.")},
       true,
       "moved on."},
      {"NotFound404Fails",
       {Write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot here.")},
       false,
       ""},
      {"Moved301Fails",
       {Write("HTTP/1.1 301 Moved Permanently\r\nContent-Length: 2\r\n\r\nno")},
       false,
       ""},
      {"IcyStatusLinePasses",
       {Write("ICY 200 OK\r\nicy-name: Jazz\r\n\r\naudio bytes")},
       true,
       "audio bytes"},
      {"Status500WithReasonHolding200Passes",
       {Write("HTTP/1.1 500 Error 200 times\r\nContent-Length: 4\r\n\r\noops")},
       true,
       "oops"},
      {"HeaderNamesInAnyCaseWithoutBlank",
       {Write("HTTP/1.1 200 OK\r\ncOnTeNt-LeNgTh:3\r\n\r\nabcdef"), HoldOpen(LongerThanAnyWait)},
       true,
       "abc"},
      {"ContentLengthAfterBlanksAndTabs",
       {Write("HTTP/1.1 200 OK\r\nContent-Length: \t 4\r\n\r\nbodyEXTRA"),
        HoldOpen(LongerThanAnyWait)},
       true,
       "body"},
      {"ContentLengthZeroGivesEmptyFile",
       {Write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nEXTRA"), HoldOpen(LongerThanAnyWait)},
       true,
       ""},
      {"ChunkedWithExtensionsAndUpperCaseHex",
       {Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1A;name=value\r\n" + Letters +
              "\r\na\r\n0123456789\r\n0\r\n\r\nJUNK"),
        HoldOpen(LongerThanAnyWait)},
       true,
       Letters + "0123456789"},
      {"ChunkedFramingSplitAcrossReads",
       {Write("HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: chunked\r\n\r\n5"), Pause(50), Write("\r"),
        Pause(50), Write("\nhel"), Pause(50), Write("lo\r"), Pause(50), Write("\n1;x"), Pause(50),
        Write("\r\n!\r\n0"), Pause(50), Write("\r\n\r\n"), HoldOpen(LongerThanAnyWait)},
       true,
       "hello!"},
      {"ChunkLargerThanAReadInLowerCaseHex",
       {Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n186a0\r\n" + LargeBody +
              "\r\n0\r\n\r\n"),
        HoldOpen(LongerThanAnyWait)},
       true,
       LargeBody},
      {"ChunkedFramesTheBodyOverContentLength",
       {Write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
              "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"),
        HoldOpen(LongerThanAnyWait)},
       true,
       "hello world"},
      {"TransferEncodingNotChunkedIsReadAsItStands",
       {Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n5\r\nhello\r\n0\r\n\r\n")},
       true,
       "5\r\nhello\r\n0\r\n\r\n"},
      {"ChunkedIsComparedExactly",
       {Write("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")},
       true,
       "5\r\nhello\r\n0\r\n\r\n"},
      // All of it in the socket before the client looks: a 1-second wait may end at any change
      // of the second, so even a short pause of the server could end the body.
      {"NoLengthReadUntilTheServerCloses",
       {Write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + MediumBody), Close()},
       true,
       MediumBody},
      {"NoLengthEndsAtAPauseOfTheServer",
       {Write("HTTP/1.0 200 OK\r\n\r\nbefore the pause"), Pause(2500), Write(" after the pause")},
       true,
       "before the pause"},
      {"HeadInPieces",
       {Write("HTTP/1.1 2"), Pause(100), Write("00 OK\r\nContent-Len"), Pause(100),
        Write("gth: 4\r\n"), Pause(100), Write("\r"), Pause(100), Write("\nbody"),
        HoldOpen(LongerThanAnyWait)},
       true,
       "body"},
      {"HeadWithBareLineFeeds",
       {Write("HTTP/1.1 200 OK\nContent-Length: 4\n\nbodyEXTRA"), HoldOpen(LongerThanAnyWait)},
       true,
       "body"},
      {"HeadWithBareCarriageReturns",
       {Write("HTTP/1.1 200 OK\rContent-Length: 4\r\rbodyEXTRA"), HoldOpen(LongerThanAnyWait)},
       true,
       "body"},
      {"HeadLongerThanOneRead",
       {Write(HeadOfLength(3000, 4) + "bodyEXTRA"), HoldOpen(LongerThanAnyWait)},
       true,
       "body"},
      {"HeadOfExactly64KiB",
       {Write(HeadOfLength(65536, 4) + "bodyEXTRA"), HoldOpen(LongerThanAnyWait)},
       true,
       "body"},
      {"HeadOverThe64KiBLimitFails",
       {Write(HeadOfLength(65537, 4) + "body"), HoldOpen(LongerThanAnyWait)},
       false,
       ""},
      {"HeadWithoutEndFails",
       {Write("HTTP/1.1 200 OK\r\n" + FillerLines(70000)), HoldOpen(LongerThanAnyWait)},
       false,
       ""},
      {"HeadCutShortByTheServerStillPasses",
       {Write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n")},
       true,
       ""},
      {"ServerClosesWithoutAWord", {Close()}, false, ""},
  };
}

class ResponseTest : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(ResponseTest, StoresTheBodyOrLeavesTheFileAlone) {
  const ResponseCase& c = GetParam();
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  ASSERT_TRUE(WriteFileBytes("Temp.txt", EarlierPage));
  loopback::ScriptedServer server(c.script);
  ASSERT_TRUE(server.Listening()) << server.Error();

  bool stored = DownloadToFile(server.Url("/radio/Jazz"), "Temp.txt");
  const auto& served = server.Finish();

  EXPECT_EQ(stored, c.stored);
  EXPECT_TRUE(HoldsBytes(ReadFileBytes("Temp.txt"), c.stored ? c.body : std::string(EarlierPage)));
  ASSERT_EQ(served.size(), 1u) << "one connection per download, no redirection followed";
  EXPECT_TRUE(served[0].clientClosed) << "the download left its connection open";
}

INSTANTIATE_TEST_SUITE_P(Responses, ResponseTest, ::testing::ValuesIn(ResponseCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

struct TimedDownload {
  bool stored = false;
  double seconds = 0;
  bool clientClosed = false;
};

TimedDownload DownloadTimed(std::vector<loopback::Step> script) {
  TimedDownload run;
  loopback::ScriptedServer server(std::move(script));
  if (!server.Listening()) {
    ADD_FAILURE() << server.Error();
    return run;
  }
  auto began = std::chrono::steady_clock::now();
  run.stored = DownloadToFile(server.Url("/"), "Temp.txt");
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const auto& served = server.Finish();
  run.clientClosed = served.size() == 1 && served[0].clientClosed;
  return run;
}

// The wait for the first answer lasts until the seconds count of the clock has moved on by 10:
// between 9 and 10 seconds, and a look every 100 ms notices the end.
TEST(DownloadWaits, SilentServerIsGivenUpAfterTheTenSecondLimit) {
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  ASSERT_TRUE(WriteFileBytes("Temp.txt", EarlierPage));
  TimedDownload run = DownloadTimed({HoldOpen(LongerThanAnyWait)});
  EXPECT_FALSE(run.stored);
  EXPECT_GE(run.seconds, 8.9);
  EXPECT_LT(run.seconds, 11.0);
  EXPECT_EQ(ReadFileBytes("Temp.txt"), std::string(EarlierPage));
  EXPECT_TRUE(run.clientClosed);
}

// A closed connection sends nothing more, so the body ends at once instead of after the wait.
TEST(DownloadWaits, ServerClosingBeforeTheLengthEndsTheBodyAtOnce) {
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  TimedDownload run = DownloadTimed({Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nforty "
                                           "bytes of the hundred announced...."),
                                     Close()});
  EXPECT_TRUE(run.stored);
  EXPECT_LT(run.seconds, 5.0) << "waited out the ten-second limit";
  EXPECT_EQ(ReadFileBytes("Temp.txt"), "forty bytes of the hundred announced....");
  EXPECT_TRUE(run.clientClosed);
}

}  // namespace
