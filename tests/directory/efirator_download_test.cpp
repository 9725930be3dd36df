// The diagnostic command efirator-download, run as a program of its own: what it prints and
// stores, its arguments (the URL sent in Windows-1251, the file named as given), and a run that a
// signal ends in the middle of a body.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "shell/cp1251.h"
#include "tests/directory/download_checks.h"
#include "tests/directory/part_files.h"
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

// Runs the command with its standard error in the output as well.
ProgramResult RunWithErrors(const std::vector<std::string>& arguments) {
  std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  return RunProgram(shell);
}

TEST_F(CommandTest, TheUrlIsSentAsItsWindows1251Bytes) {
  loopback::ScriptedServer server(
      {loopback::Write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage")});
  ASSERT_TRUE(server.Listening()) << server.Error();
  ProgramResult run = RunProgram({Command, server.Url("/radio/Рок-н-ролл €"), "page.txt"});
  EXPECT_EQ(run.output, "true\n");
  const auto& served = server.Finish();
  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].received.substr(0, served[0].received.find("\r\n")),
            "GET /radio/" + Cp1251("Рок-н-ролл €") + " HTTP/1.1");
}

// Nothing is sent in the character's stead: the command ends before it connects.
TEST_F(CommandTest, AUrlCharacterWithoutAWindows1251ByteIsAnError) {
  const char* urls[] = {"/radio/Caf\xC3\xA9", "/radio/\xE6\x97\xA5\xE6\x9C\xAC", "/radio/\xE9-not-UTF-8"};
  for (const char* path : urls) {
    loopback::ServerOptions options;
    options.acceptWaitMs = 1500;
    loopback::ScriptedServer server({loopback::Write("HTTP/1.1 200 OK\r\n\r\npage")}, options);
    ASSERT_TRUE(server.Listening()) << server.Error();
    ProgramResult run = RunWithErrors({Command, server.Url(path), "page.txt"});
    EXPECT_EQ(run.exitStatus, 2) << path;
    EXPECT_EQ(run.output, "efirator-download: the URL holds a character that Windows-1251 has no byte for\n")
        << path;
    EXPECT_TRUE(server.Finish().empty()) << path << ": the command connected";
    EXPECT_EQ(ReadFileBytes("page.txt"), std::nullopt) << path;
  }
}

TEST_F(CommandTest, ThePathIsTheFileNameAsGiven) {
  for (const char* name : {"страница.txt", "\xC3\xB6l.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt"}) {
    loopback::ScriptedServer server(
        {loopback::Write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npage")});
    ASSERT_TRUE(server.Listening()) << server.Error();
    ProgramResult run = RunProgram({Command, server.Url("/page"), name});
    EXPECT_EQ(run.output, "true\n") << name;
    EXPECT_EQ(ReadFileBytes(name), "page") << name;
  }
}

// A body that drips and does not end within any test: 1000 bytes every 100 ms for 30 s.
std::vector<loopback::Step> DripForever() {
  std::vector<loopback::Step> script = {
      loopback::Write("HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n")};
  for (int i = 0; i < 300; ++i) {
    script.push_back(loopback::Write(std::string(1000, 'x')));
    script.push_back(loopback::Pause(100));
  }
  return script;
}

TEST_F(CommandTest, AnEndSignalInTheMiddleOfABodyLeavesNoPartFile) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // A test started as a shell's background job has SIGINT ignored, which the command would
    // keep; here each signal must be the default.
    std::signal(signal, SIG_DFL);
    ASSERT_TRUE(WriteFileBytes("page.txt", EarlierPage));
    loopback::ScriptedServer server(DripForever());
    ASSERT_TRUE(server.Listening()) << server.Error();
    pid_t pid = StartProgram({Command, server.Url("/page"), "page.txt"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForPartFile(pid)) << strsignal(signal) << ": no part file within 10 s";
    kill(pid, signal);
    int status = WaitStatusWithin(pid, 5000);
    ASSERT_NE(status, -1) << strsignal(signal) << ": the command still ran 5 s later";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << strsignal(signal) << ": it did not end as the signal ends it (" << status << ")";
    EXPECT_EQ(PartFiles(), std::vector<std::string>{}) << strsignal(signal);
    EXPECT_EQ(ReadFileBytes("page.txt"), std::string(EarlierPage)) << strsignal(signal);
  }
}

// As under nohup: a hang-up that was ignored when the command started stays ignored.
TEST_F(CommandTest, AnIgnoredHangUpLetsTheDownloadGoOn) {
  loopback::ScriptedServer server(DripForever());
  ASSERT_TRUE(server.Listening()) << server.Error();
  signal(SIGHUP, SIG_IGN);
  pid_t pid = StartProgram({Command, server.Url("/page"), "page.txt"});
  signal(SIGHUP, SIG_DFL);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForPartFile(pid)) << "no part file within 10 s";
  kill(pid, SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the hang-up ended it";
  EXPECT_EQ(PartFiles().size(), 1u) << "the part file went";
  kill(pid, SIGTERM);
  EXPECT_NE(WaitStatusWithin(pid, 5000), -1);
  EXPECT_EQ(PartFiles(), std::vector<std::string>{});
}

// SIGKILL cannot be caught: what it leaves, the next download removes.
TEST_F(CommandTest, AKilledRunsPartFileGoesWithTheNextDownload) {
  {
    loopback::ScriptedServer server(DripForever());
    ASSERT_TRUE(server.Listening()) << server.Error();
    pid_t pid = StartProgram({Command, server.Url("/page"), "page.txt"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForPartFile(pid)) << "no part file within 10 s";
    kill(pid, SIGKILL);
    ASSERT_NE(WaitStatusWithin(pid, 5000), -1);
    ASSERT_EQ(PartFiles().size(), 1u) << "the killed run left no part file to remove";
  }
  loopback::ScriptedServer server(
      {loopback::Write("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone")});
  ASSERT_TRUE(server.Listening()) << server.Error();
  EXPECT_EQ(RunProgram({Command, server.Url("/page"), "page.txt"}).output, "false\n");
  EXPECT_EQ(PartFiles(), std::vector<std::string>{});
}

}  // namespace
