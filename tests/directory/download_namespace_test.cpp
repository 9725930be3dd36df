// Downloads of one file from processes in different PID namespaces, as a container or a sandbox
// sharing the folder makes them: a slow download runs while another one removes the part files
// that killed runs left. The slow download's part file is not a leftover, whatever its process
// id means where the other one runs (an id that has ended there, or that other process's own),
// so it stays and the slow download stores its whole body. And many short downloads on both
// sides at once, so that one side's removal of leftovers meets the other's part files in every
// moment of their lives (just made, being written, being put in place): each one succeeds.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "directory/download.h"
#include "tests/directory/download_checks.h"
#include "tests/directory/part_files.h"
#include "tests/directory/process_ids.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_server.h"
#include "tests/support/working_directory.h"

namespace {

const std::string Command = EFIRATOR_DOWNLOAD_PATH;
constexpr int Pieces = 50;
constexpr int PieceBytes = 1000;
constexpr int PieceGapMs = 100;  // five seconds in all
const std::string SlowBody = BodyBytes(Pieces * PieceBytes);
const std::string QuickBody = "the page the other download stores\n";

std::vector<loopback::Step> DrippingBody() {
  std::vector<loopback::Step> script = {
      loopback::Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(SlowBody.size()) + "\r\n\r\n")};
  for (int i = 0; i < Pieces; ++i) {
    script.push_back(loopback::Write(SlowBody.substr(static_cast<size_t>(i) * PieceBytes, PieceBytes)));
    script.push_back(loopback::Pause(PieceGapMs));
  }
  return script;
}

enum class Where { Here, OwnNamespace };

// command as it stands, or as the process processId of a PID namespace of its own (the first
// process forked there after the id before it was the last one given), which ends with the
// unshare that makes it; as root, or through a user namespace without.
std::vector<std::string> CommandIn(Where where, uint32_t processId, const std::vector<std::string>& command) {
  if (where == Where::Here) return command;
  std::vector<std::string> argv = {"unshare", "--pid", "--fork", "--kill-child", "--mount-proc"};
  if (geteuid() != 0) argv.push_back("--map-root-user");
  argv.insert(argv.end(), {"/bin/sh", "-c", "echo \"$1\" >/proc/sys/kernel/ns_last_pid || exit 125; shift; \"$@\" & wait $!",
                           "sh", std::to_string(processId - 1)});
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

struct NamespaceCase {
  const char* name;
  Where slow;     // where the slow download runs
  Where cleanup;  // where the download that removes leftovers runs meanwhile
};

const NamespaceCase NamespaceCases[] = {
    {"SlowDownloadInANamespaceOfItsOwn", Where::OwnNamespace, Where::Here},
    {"CleanupInANamespaceOfItsOwn", Where::Here, Where::OwnNamespace},
    {"BothInNamespacesUnderOneProcessId", Where::OwnNamespace, Where::OwnNamespace},
};

class DownloadNamespaces : public testing::TestWithParam<NamespaceCase> {};

TEST_P(DownloadNamespaces, ALiveDownloadsPartFileStaysAndItsDownloadSucceeds) {
  const NamespaceCase& c = GetParam();
  TemporaryWorkingDirectory directory;
  ASSERT_TRUE(directory.Ready()) << directory.Error();
  // An id that has ended here: in a namespace of its own it is the slow download's, and there
  // it is the cleanup's too when both run in namespaces.
  const uint32_t ended = EndedProcessId();
  ASSERT_GT(ended, 1u) << "no process could be started and ended";

  loopback::ScriptedServer slowServer(DrippingBody());
  ASSERT_TRUE(slowServer.Listening()) << slowServer.Error();
  pid_t slow = StartProgram(CommandIn(c.slow, ended, {Command, slowServer.Url("/slow"), "Temp.txt"}));
  ASSERT_GT(slow, 0);
  const uint32_t slowId = c.slow == Where::Here ? static_cast<uint32_t>(slow) : ended;
  if (!WaitForPartFile(static_cast<pid_t>(slowId))) {
    StopProgram(slow);
    FAIL() << "no part file of process " << slowId << " within 10 s";
  }
  const std::vector<std::string> live = PartFiles();

  loopback::ScriptedServer quickServer(
      {loopback::Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(QuickBody.size()) + "\r\n\r\n" + QuickBody)});
  ASSERT_TRUE(quickServer.Listening()) << quickServer.Error();
  ProgramResult quick = RunProgram(CommandIn(c.cleanup, ended, {Command, quickServer.Url("/quick"), "Temp.txt"}), 20000);
  EXPECT_EQ(quick.exitStatus, 0) << "the download that removes leftovers failed";
  EXPECT_EQ(ReadFileBytes("Temp.txt"), QuickBody);
  ASSERT_EQ(waitpid(slow, nullptr, WNOHANG), 0) << "the slow download ended before the other one ran, which shows nothing";
  EXPECT_EQ(PartFiles(), live) << "the slow download's part file went";

  int status = WaitStatusWithin(slow, 20000);
  ASSERT_NE(status, -1) << "the slow download did not end within 20 s";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the slow download failed: " << status;
  EXPECT_TRUE(HoldsBytes(ReadFileBytes("Temp.txt"), SlowBody));
  EXPECT_EQ(PartFiles(), std::vector<std::string>{});
}

// A forked copy of this process, single-threaded, whose children from now on are in a PID
// namespace of their own: as root, or in a user namespace of its own (with this user as its root)
// without.
bool EnterNewPidNamespace() {
  if (geteuid() == 0) return unshare(CLONE_NEWPID) == 0;
  const std::string user = "0 " + std::to_string(geteuid()) + " 1";
  const std::string group = "0 " + std::to_string(getegid()) + " 1";
  return unshare(CLONE_NEWUSER | CLONE_NEWPID) == 0 && WriteFileBytes("/proc/self/setgroups", "deny") &&
         WriteFileBytes("/proc/self/uid_map", user) && WriteFileBytes("/proc/self/gid_map", group);
}

constexpr int ShortDownloads = 2000;
constexpr int NoNamespace = 255;

// A forked copy of this process that makes count downloads into "Temp.txt", where, of the URL
// written to urlFd as a line; it ends with the number of those that failed (at most 254), or
// NoNamespace, and goes with the test should the test die first. Forked before any server starts
// its thread, since a copy forked while another thread holds the allocator's lock (as the
// sanitizers' may) would wait for ever.
struct Downloads {
  pid_t pid = -1;
  int urlFd = -1;
};

Downloads StartDownloads(Where where, int count) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t copy = fork();
  if (copy != 0) {
    close(fds[0]);
    return {copy, fds[1]};
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  close(fds[1]);
  std::string url;
  char byte;
  while (read(fds[0], &byte, 1) == 1 && byte != '\n') url += byte;
  auto downloads = [&] {
    int failed = 0;
    for (int i = 0; i < count; ++i) failed += DownloadToFile(url, "Temp.txt") ? 0 : 1;
    _exit(std::min(failed, NoNamespace - 1));
  };
  if (where == Where::Here) downloads();
  if (!EnterNewPidNamespace()) _exit(NoNamespace);
  pid_t first = fork();  // the namespace's first process
  if (first == 0) downloads();
  int status = 0;
  _exit(first > 0 && waitpid(first, &status, 0) == first && WIFEXITED(status) ? WEXITSTATUS(status) : NoNamespace);
}

// Sends the URL (an empty line when the server does not listen, so that the copy's downloads
// fail at once) and lets the copy start.
void Send(Downloads& downloads, const loopback::ScriptedServer& server, const std::string& path) {
  std::string line = (server.Listening() ? server.Url(path) : "") + "\n";
  (void)!write(downloads.urlFd, line.data(), line.size());
  close(downloads.urlFd);
}

TEST(DownloadNamespaces, ShortDownloadsSideBySideAllSucceed) {
  TemporaryWorkingDirectory directory;
  ASSERT_TRUE(directory.Ready()) << directory.Error();
  Downloads here = StartDownloads(Where::Here, ShortDownloads);
  Downloads there = StartDownloads(Where::OwnNamespace, ShortDownloads);
  ASSERT_GT(here.pid, 0);
  ASSERT_GT(there.pid, 0);
  const std::string body = BodyBytes(20000);
  const std::string response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  loopback::ServerOptions options;
  options.connections = ShortDownloads;
  loopback::ScriptedServer hereServer({loopback::Write(response)}, options);
  loopback::ScriptedServer thereServer({loopback::Write(response)}, options);
  Send(here, hereServer, "/here");
  Send(there, thereServer, "/there");
  int hereStatus = WaitStatusWithin(here.pid, 60000);
  int thereStatus = WaitStatusWithin(there.pid, 60000);
  ASSERT_TRUE(hereServer.Listening()) << hereServer.Error();
  ASSERT_TRUE(thereServer.Listening()) << thereServer.Error();
  ASSERT_TRUE(WIFEXITED(thereStatus) && WEXITSTATUS(thereStatus) != NoNamespace)
      << "no PID namespace could be made, or the downloads there did not end within 60 s";
  ASSERT_TRUE(WIFEXITED(hereStatus)) << "the downloads here did not end within 60 s";
  EXPECT_EQ(WEXITSTATUS(hereStatus), 0) << "downloads here that failed, of " << ShortDownloads;
  EXPECT_EQ(WEXITSTATUS(thereStatus), 0) << "downloads in the other namespace that failed, of " << ShortDownloads;
  EXPECT_TRUE(HoldsBytes(ReadFileBytes("Temp.txt"), body));
  EXPECT_EQ(PartFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Namespaces, DownloadNamespaces, testing::ValuesIn(NamespaceCases),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
