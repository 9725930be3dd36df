// What a download does to whatever stands at the file's name: a symlink (to a file outside the
// working directory, dangling, or to a FIFO), a file with another hard link, a FIFO, a folder.
// The download replaces the name and never writes through it; a false result leaves everything
// as it was; no scratch file stays behind. Each download runs in a forked copy with a limit of
// its own, since writing into a FIFO would block for ever.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "directory/download.h"
#include "tests/directory/download_checks.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_server.h"
#include "tests/support/working_directory.h"

namespace {

constexpr int DownloadLimitMs = 20000;
const std::string Body = BodyBytes(100000);  // more than a pipe holds
const std::string OutsideBytes = "the user's own file, outside the working directory\n";

enum class Answer { Page, NotFound };

struct ScratchCase {
  std::string name;
  std::function<void()> setUp;  // makes what stands at "Temp.txt"; the outside folder exists
  Answer answer;
  int result;            // 1 for true, 0 for false
  bool replacedByBody;   // "Temp.txt" is then a regular file holding the body
};

void Link(const char* target) { ASSERT_EQ(symlink(target, "Temp.txt"), 0); }

std::vector<ScratchCase> ScratchCases() {
  return {
      {"SymlinkToAFileOutside", [] { Link("../outside/target"); }, Answer::Page, 1, true},
      {"SymlinkToAFileOutsideOnFailure", [] { Link("../outside/target"); }, Answer::NotFound, 0,
       false},
      {"DanglingSymlinkToOutside", [] { Link("../outside/missing"); }, Answer::Page, 1, true},
      {"SymlinkToAFifoOutside", [] { Link("../outside/fifo"); }, Answer::Page, 1, true},
      {"HardLinkOfAFileOutside", [] { ASSERT_EQ(link("../outside/target", "Temp.txt"), 0); },
       Answer::Page, 1, true},
      {"HardLinkOfAFileOutsideOnFailure",
       [] { ASSERT_EQ(link("../outside/target", "Temp.txt"), 0); }, Answer::NotFound, 0, false},
      {"FifoAtTheName", [] { ASSERT_EQ(mkfifo("Temp.txt", 0644), 0); }, Answer::Page, 1, true},
      {"FolderAtTheName", [] { ASSERT_EQ(mkdir("Temp.txt", 0755), 0); }, Answer::Page, 0, false},
  };
}

// What a directory entry is and holds, enough to tell any change.
struct Entry {
  bool exists = false;
  mode_t type = 0;
  std::string bytes;  // a regular file's content, or a symlink's target
  bool operator==(const Entry&) const = default;
};

Entry Look(const std::string& path) {
  Entry entry;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return entry;
  entry.exists = true;
  entry.type = status.st_mode & S_IFMT;
  if (S_ISREG(status.st_mode)) entry.bytes = ReadFileBytes(path).value_or("<unreadable>");
  if (S_ISLNK(status.st_mode)) {
    char target[4096];
    ssize_t length = readlink(path.c_str(), target, sizeof target);
    entry.bytes.assign(target, length > 0 ? static_cast<size_t>(length) : 0);
  }
  return entry;
}

std::vector<std::string> Names(const char* folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder)) {
    while (dirent* found = readdir(dir)) {
      std::string name = found->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Response(Answer answer) {
  if (answer == Answer::NotFound) return "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone";
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
}

TEST(DownloadScratchFile, ReplacesTheNameAndNeverWritesThroughIt) {
  for (const ScratchCase& c : ScratchCases()) {
    TemporaryWorkingDirectory directory;
    ASSERT_TRUE(directory.Ready()) << directory.Error();
    ASSERT_EQ(mkdir("outside", 0755), 0);
    ASSERT_EQ(mkdir("work", 0755), 0);
    ASSERT_TRUE(WriteFileBytes("outside/target", OutsideBytes));
    ASSERT_EQ(mkfifo("outside/fifo", 0644), 0);
    ASSERT_EQ(chdir("work"), 0);
    c.setUp();
    const Entry before = Look("Temp.txt");
    const std::vector<std::string> outsideBefore = Names("../outside");

    loopback::ScriptedServer server({loopback::Write(Response(c.answer))});
    ASSERT_TRUE(server.Listening()) << server.Error();
    std::string url = server.Url("/page");
    int result = RunForked([&] { return DownloadToFile(url, "Temp.txt") ? 1 : 0; },
                           DownloadLimitMs);
    server.Stop();

    ASSERT_NE(result, -1) << c.name << ": the download did not end within its limit";
    EXPECT_EQ(result, c.result) << c.name;
    Entry after = Look("Temp.txt");
    if (c.replacedByBody) {
      EXPECT_TRUE(after.type == S_IFREG) << c.name << ": not a regular file now";
      EXPECT_TRUE(HoldsBytes(after.bytes, Body)) << c.name;
    } else {
      EXPECT_TRUE(after == before) << c.name << ": the name was changed";
    }
    EXPECT_TRUE(HoldsBytes(Look("../outside/target").bytes, OutsideBytes))
        << c.name << ": the file outside changed";
    EXPECT_EQ(Names("../outside"), outsideBefore) << c.name << ": the outside folder changed";
    EXPECT_EQ(Names("."), std::vector<std::string>{"Temp.txt"}) << c.name << ": a scratch file stayed";
    ASSERT_EQ(chdir(".."), 0);
  }
}

}  // namespace
