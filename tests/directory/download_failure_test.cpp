// Downloads that fail before any response is judged: a URL that cannot be taken apart, a
// connection that cannot be made, a file that cannot be created. Each gives false and leaves
// the earlier page exactly as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/download.h"
#include "tests/directory/download_checks.h"
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_port.h"
#include "tests/support/scripted_server.h"
#include "tests/support/working_directory.h"

namespace {

struct FailureCase {
  std::string name;
  std::string url;   // "{port}" stands for the port of a server that would answer 200
  std::string path;  // where the download is to go
  bool connects;     // whether the server must see a connection at all
};

std::vector<FailureCase> FailureCases() {
  return {
      {"NoSchemeSeparator", "127.0.0.1:{port}/radio/Jazz", "Temp.txt", false},
      {"SingleSlashAfterScheme", "http:/127.0.0.1:{port}/radio/Jazz", "Temp.txt", false},
      {"EmptyHost", "http:///radio/Jazz", "Temp.txt", false},
      {"EmptyHostBehindUserAndBeforePort", "http://user@:{port}/radio/Jazz", "Temp.txt", false},
      {"PortNotANumber", "http://127.0.0.1:{port}x/radio/Jazz", "Temp.txt", false},
      {"PortBeyond65535", "http://127.0.0.1:65536/radio/Jazz", "Temp.txt", false},
      {"EmptyUrl", "", "Temp.txt", false},
      {"FileInAFolderThatIsAFile", "http://127.0.0.1:{port}/radio/Jazz", "Temp.txt/page", true},
      {"FileInAMissingFolder", "http://127.0.0.1:{port}/radio/Jazz", "missing/Temp.txt", true},
  };
}

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, GivesFalseAndLeavesTheEarlierPage) {
  const FailureCase& c = GetParam();
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  ASSERT_TRUE(WriteFileBytes("Temp.txt", EarlierPage));
  loopback::ServerOptions options;
  options.acceptWaitMs = c.connects ? 20000 : 300;
  loopback::ScriptedServer server(
      {loopback::Write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")}, options);
  ASSERT_TRUE(server.Listening()) << server.Error();

  EXPECT_FALSE(DownloadToFile(WithPort(c.url, server.Port()), c.path));
  const auto& served = server.Finish();

  EXPECT_EQ(ReadFileBytes("Temp.txt"), std::string(EarlierPage));
  EXPECT_EQ(served.size(), c.connects ? 1u : 0u);
  if (c.connects) {
    EXPECT_TRUE(served[0].clientClosed);
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST(DownloadFailure, RefusedConnectionGivesFalse) {
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  ASSERT_TRUE(WriteFileBytes("Temp.txt", EarlierPage));
  uint16_t port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  EXPECT_FALSE(DownloadToFile(WithPort("http://127.0.0.1:{port}/radio/Jazz", port), "Temp.txt"));
  EXPECT_EQ(ReadFileBytes("Temp.txt"), std::string(EarlierPage));
}

TEST(DownloadFailure, NoFileIsCreatedWhenTheStatusFails) {
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  loopback::ScriptedServer server({loopback::Write("HTTP/1.1 404 Not Found\r\n\r\n")});
  ASSERT_TRUE(server.Listening()) << server.Error();
  EXPECT_FALSE(DownloadToFile(server.Url("/radio/Jazz"), "Temp.txt"));
  EXPECT_EQ(ReadFileBytes("Temp.txt"), std::nullopt);
}

}  // namespace
