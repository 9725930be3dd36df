// The diagnostic command efirator-download, run as a program of its own.
#include <gtest/gtest.h>

#include <string>

#include "tests/directory/download_checks.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_server.h"
#include "tests/support/working_directory.h"

namespace {

const std::string Command = EFIRATOR_DOWNLOAD_PATH;

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.Ready()) << dir_.Error(); }
  TemporaryWorkingDirectory dir_;
};

TEST_F(CommandTest, WrongArgumentsGiveUsageAndExitStatus2) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {Command}, {Command, "http://127.0.0.1/"}, {Command, "http://127.0.0.1/", "x", "y"}}) {
    ProgramResult run = RunProgram(arguments);
    EXPECT_EQ(run.exitStatus, 2) << arguments.size() - 1 << " arguments";
    EXPECT_EQ(run.output, "") << "the usage goes to standard error";
  }
}

TEST_F(CommandTest, StoredPagePrintsTrue) {
  loopback::ScriptedServer server(
      {loopback::Write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage")});
  ASSERT_TRUE(server.Listening()) << server.Error();
  ProgramResult run = RunProgram({Command, server.Url("/radio/Jazz"), "page.txt"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "true\n");
  EXPECT_EQ(ReadFileBytes("page.txt"), "page");
}

TEST_F(CommandTest, FailedDownloadPrintsFalse) {
  loopback::ScriptedServer server({loopback::Write("HTTP/1.1 404 Not Found\r\n\r\n")});
  ASSERT_TRUE(server.Listening()) << server.Error();
  ProgramResult run = RunProgram({Command, server.Url("/radio/Jazz"), "page.txt"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.output, "false\n");
  EXPECT_EQ(ReadFileBytes("page.txt"), std::nullopt);
}

// The lookup runs in a network of its own with only loopback, so no query leaves the machine.
TEST_F(CommandTest, UnknownHostPrintsFalse) {
  ASSERT_TRUE(WriteFileBytes("page.txt", EarlierPage));
  ProgramResult run =
      RunProgram({IN_PRIVATE_NET_PATH, Command, "http://no.such.host.invalid/", "page.txt"});
  ASSERT_NE(run.exitStatus, -1) << IN_PRIVATE_NET_PATH << " did not run";
  EXPECT_EQ(run.output, "false\n")
      << "see the error of " << IN_PRIVATE_NET_PATH << " above, if any";
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(ReadFileBytes("page.txt"), std::string(EarlierPage));
}

}  // namespace
