// Downloads that look up host names or need port 80. They run only inside a network namespace
// of their own (tests/support/in-private-net), where loopback is the only interface, so no
// lookup or connection can leave the machine; main() refuses to run anywhere else.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

#include "directory/download.h"
#include "tests/directory/download_checks.h"
#include "tests/support/file_bytes.h"
#include "tests/support/only_loopback.h"
#include "tests/support/scripted_server.h"
#include "tests/support/working_directory.h"

namespace {

std::string RequestFor(const std::string& target, const std::string& host) {
  return "GET " + target + " HTTP/1.1\r\nAccept: */*\r\nHost: " + host +
         "\r\nConnection: close\r\n\r\n";
}

const std::string Answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

struct HostCase {
  std::string name;
  std::string url;   // "{port}" stands for the server's port
  std::string host;  // the Host line's value
};

class PortEightyTest : public ::testing::TestWithParam<HostCase> {};

// A server on port 80 itself: the Host line names no port, however the URL spells it.
TEST_P(PortEightyTest, HostLineLeavesOutPort80) {
  const HostCase& c = GetParam();
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  loopback::ServerOptions options;
  options.port = 80;
  loopback::ScriptedServer server({loopback::Write(Answer)}, options);
  ASSERT_TRUE(server.Listening()) << server.Error();

  EXPECT_TRUE(DownloadToFile(c.url, "Temp.txt"));
  const auto& served = server.Finish();
  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].received, RequestFor("/radio/Jazz", c.host));
}

INSTANTIATE_TEST_SUITE_P(
    Port80, PortEightyTest,
    ::testing::Values(HostCase{"NoPort", "http://127.0.0.1/radio/Jazz", "127.0.0.1"},
                      HostCase{"Port80WrittenOut", "http://127.0.0.1:80/radio/Jazz", "127.0.0.1"},
                      HostCase{"EmptyPort", "http://127.0.0.1:/radio/Jazz", "127.0.0.1"},
                      HostCase{"LeadingZeros", "http://127.0.0.1:0080/radio/Jazz", "127.0.0.1"},
                      HostCase{"NameWithoutPort", "http://localhost/radio/Jazz", "localhost"}),
    [](const auto& testInfo) { return testInfo.param.name; });

class NamedHostTest : public ::testing::TestWithParam<HostCase> {};

// in-private-net makes localhost and the directory's host name resolve to 127.0.0.1.
TEST_P(NamedHostTest, LooksUpTheNameAndSendsItAsWritten) {
  const HostCase& c = GetParam();
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  loopback::ScriptedServer server({loopback::Write(Answer)});
  ASSERT_TRUE(server.Listening()) << server.Error();

  EXPECT_TRUE(DownloadToFile(WithPort(c.url, server.Port()), "Temp.txt"));
  const auto& served = server.Finish();
  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].received, RequestFor("/radio/Jazz", WithPort(c.host, server.Port())));
  EXPECT_EQ(ReadFileBytes("Temp.txt"), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamedHostTest,
    ::testing::Values(HostCase{"Localhost", "http://localhost:{port}/radio/Jazz",
                               "localhost:{port}"},
                      HostCase{"DirectoryHost", "http://www.shoutcast.com:{port}/radio/Jazz",
                               "www.shoutcast.com:{port}"},
                      HostCase{"NameBehindUserInformation",
                               "http://listener@localhost:{port}/radio/Jazz", "localhost:{port}"}),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST(UnknownHost, GivesFalseAndLeavesTheEarlierPage) {
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  ASSERT_TRUE(WriteFileBytes("Temp.txt", EarlierPage));
  EXPECT_FALSE(DownloadToFile("http://no.such.host.invalid/radio/Jazz", "Temp.txt"));
  EXPECT_EQ(ReadFileBytes("Temp.txt"), std::string(EarlierPage));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!OnlyLoopbackExists()) {
    std::fprintf(stderr, "%s looks up host names: run it through tests/support/in-private-net\n",
                 argv[0]);
    return 1;
  }
  return RUN_ALL_TESTS();
}
