// Downloads onto a file system that is full or fills up, and runs killed one after another on a
// small one: a tmpfs in a mount namespace of the test's own, so that nothing outside sees it and
// it goes with the test. Needs root, and a process of its own (as ctest runs each case) that
// has started no thread yet.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "directory/download.h"
#include "tests/directory/download_checks.h"
#include "tests/directory/part_files.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_server.h"

namespace {

constexpr size_t KiB = 1024;
constexpr size_t MiB = 1024 * KiB;

class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(geteuid(), 0u) << "needs root, for a tmpfs in a mount namespace of the test's own";
    ASSERT_EQ(unshare(CLONE_NEWNS), 0)
        << "unshare: " << std::strerror(errno) << " (a thread already runs in this process?)";
    // So that the tmpfs is not passed on to the namespace the test came from.
    ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    char folder[] = "/tmp/efirator-small-disk-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr) << std::strerror(errno);
    mountPoint_ = folder;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    previous_ = previous;
  }

  void TearDown() override {
    if (mountPoint_.empty()) return;
    Unmount();
    if (chdir(previous_.c_str()) != 0) ADD_FAILURE() << "back to " << previous_;
    rmdir(mountPoint_.c_str());
  }

  // A fresh, empty disk of that size as the working directory.
  void Mount(size_t bytes) {
    Unmount();
    std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    ASSERT_EQ(mount("tmpfs", mountPoint_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()), 0)
        << std::strerror(errno);
    mounted_ = true;
    ASSERT_EQ(chdir(mountPoint_.c_str()), 0);
  }

  void Unmount() {
    if (!mounted_) return;
    if (chdir("/") != 0) ADD_FAILURE() << "out of the disk";
    umount2(mountPoint_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

  // Writes "filler" until the disk is full, then gives back about `room` bytes of it.
  static void FillLeaving(size_t room) {
    int fd = open("filler", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(64 * KiB, 'f');
    off_t size = 0;
    for (;;) {
      ssize_t written = write(fd, block.data(), block.size());
      if (written <= 0) break;
      size += written;
    }
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_GE(static_cast<size_t>(size), room);
    ASSERT_EQ(ftruncate(fd, size - static_cast<off_t>(room)), 0);
    close(fd);
    struct statvfs disk;
    ASSERT_EQ(statvfs(".", &disk), 0);
    size_t left = disk.f_bavail * disk.f_frsize;
    ASSERT_TRUE(left >= room && left < room + 64 * KiB) << left << " bytes free, about " << room << " wanted";
  }

  std::string mountPoint_;
  std::string previous_;
  bool mounted_ = false;
};

std::vector<std::string> Names() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(".")) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

enum class Framing { Length, Chunked, Silence };

std::string Response(Framing framing, const std::string& body) {
  if (framing == Framing::Length) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  if (framing == Framing::Silence) return "HTTP/1.1 200 OK\r\n\r\n" + body;
  std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  constexpr size_t ChunkSize = 4096;
  char size[16];
  for (size_t at = 0; at < body.size(); at += ChunkSize) {
    std::string chunk = body.substr(at, ChunkSize);
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    chunked += size + chunk + "\r\n";
  }
  return chunked + "0\r\n\r\n";
}

struct FullDiskCase {
  const char* name;
  Framing framing;
  size_t room;  // free on the disk when the download starts
  bool stored;
};

TEST_F(SmallDisk, AWriteThatFailsFailsTheDownload) {
  const std::string body = BodyBytes(300 * KiB);
  const FullDiskCase cases[] = {
      {"full from the start", Framing::Length, 0, false},
      {"fills up, length", Framing::Length, 64 * KiB, false},
      {"fills up, chunked", Framing::Chunked, 64 * KiB, false},
      {"fills up, read to silence", Framing::Silence, 64 * KiB, false},
      {"room enough", Framing::Length, 512 * KiB, true},
  };
  for (const FullDiskCase& c : cases) {
    Mount(1 * MiB);
    ASSERT_TRUE(WriteFileBytes("Temp.txt", EarlierPage));
    FillLeaving(c.room);
    loopback::ScriptedServer server({loopback::Write(Response(c.framing, body)), loopback::Close()});
    ASSERT_TRUE(server.Listening()) << server.Error();
    EXPECT_EQ(DownloadToFile(server.Url("/page"), "Temp.txt"), c.stored) << c.name;
    server.Stop();
    EXPECT_TRUE(HoldsBytes(ReadFileBytes("Temp.txt"), c.stored ? body : std::string(EarlierPage))) << c.name;
    EXPECT_EQ(Names(), (std::vector<std::string>{"Temp.txt", "filler"})) << c.name;
  }
}

// Each killed run gets a part file of 1.5 MiB onto a disk of 4; had they stayed, the third would
// have filled it, and the page after them would not fit.
TEST_F(SmallDisk, KilledDownloadsDoNotFillIt) {
  Mount(4 * MiB);
  constexpr off_t PartBytes = 3 * MiB / 2;
  loopback::ServerOptions options;
  options.connections = 3;
  loopback::ScriptedServer dripping(
      {loopback::Write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n"),
       loopback::Write(std::string(PartBytes, 'x')), loopback::HoldOpen(30000)},
      options);
  ASSERT_TRUE(dripping.Listening()) << dripping.Error();
  for (int run = 1; run <= 3; ++run) {
    pid_t pid = StartProgram({EFIRATOR_DOWNLOAD_PATH, dripping.Url("/page"), "Temp.txt"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForPartFile(pid, PartBytes)) << "run " << run << ": no part file";
    kill(pid, SIGKILL);
    ASSERT_NE(WaitStatusWithin(pid, 5000), -1) << "run " << run;
  }
  dripping.Stop();
  EXPECT_EQ(PartFiles().size(), 1u) << "only the last killed run's part file is left";

  const std::string page = BodyBytes(1 * MiB);
  loopback::ScriptedServer server({loopback::Write(Response(Framing::Length, page))});
  ASSERT_TRUE(server.Listening()) << server.Error();
  ProgramResult run = RunProgram({EFIRATOR_DOWNLOAD_PATH, server.Url("/page"), "Temp.txt"});
  EXPECT_EQ(run.output, "true\n");
  EXPECT_TRUE(HoldsBytes(ReadFileBytes("Temp.txt"), page));
  EXPECT_EQ(PartFiles(), std::vector<std::string>{});
}

}  // namespace
