#include "shell/text_file_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/cp1251.h"
#include "tests/shell/text_file_lines.h"
#include "tests/support/child_process.h"

namespace {

// A working folder of the test's own, removed again with what the test left there.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/reader-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Write(const std::string& name, const std::string& content) {
    std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
  }

  std::string dir_;
};

TEST_F(ReaderTest, OpenFailsWithoutCreating) {
  TextFileReader reader;
  EXPECT_FALSE(OpenTextFile(reader, dir_ + "/missing.txt"));
  EXPECT_NE(access((dir_ + "/missing.txt").c_str(), F_OK), 0);
  EXPECT_TRUE(AtEndOfFile(reader));
  EXPECT_EQ(ReadLine(reader), "");
}

TEST_F(ReaderTest, FailingReadCountsAsEnd) {
  // A regular file by its type that opens, but whose first read fails: this process's memory
  // read at address 0.
  EXPECT_EQ(ReadAllLines("/proc/self/mem"), Lines{});
}

// Only regular files are read; anything else is refused at once, before a read, without
// blocking. Each case runs in a forked copy with a limit, since a FIFO would block the open and
// /dev/zero would be an endless run of empty lines.
TEST_F(ReaderTest, OnlyRegularFilesOpen) {
  ASSERT_EQ(mkdir((dir_ + "/folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0644), 0);
  std::string regular = Write("regular.txt", "Rock\n");
  struct Kind {
    const char* name;
    std::string target;  // what the symlink "link" points to; empty: the path itself is read
    std::string path;
    Lines lines;
  };
  const Lines refused = {"<not opened>"};
  const std::vector<Kind> kinds = {
      {"folder", "", dir_ + "/folder", refused},
      {"fifo", "", dir_ + "/fifo", refused},
      {"symlink to a fifo", dir_ + "/fifo", "", refused},
      {"symlink to /dev/zero", "/dev/zero", "", refused},
      {"symlink to /dev/null", "/dev/null", "", refused},
      {"symlink to a folder", dir_ + "/folder", "", refused},
      {"dangling symlink", dir_ + "/missing", "", refused},
      {"symlink to a regular file", regular, "", {"Rock"}},
      {"regular file", "", regular, {"Rock"}},
  };
  for (const Kind& kind : kinds) {
    std::string path = kind.path;
    if (path.empty()) {
      path = dir_ + "/link";
      unlink(path.c_str());
      ASSERT_EQ(symlink(kind.target.c_str(), path.c_str()), 0) << kind.name;
    }
    int outcome = RunForked([&] { return ReadAllLines(path) == kind.lines ? 0 : 1; }, 5000);
    EXPECT_EQ(outcome, 0) << kind.name << (outcome < 0 ? ": did not end within 5 s" : ": other lines");
  }
}

TEST_F(ReaderTest, FileHeldOpenForWritingDoesNotOpen) {
  std::string path = Write("f.txt", "x\n");
  int writer = open(path.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  TextFileReader reader;
  EXPECT_FALSE(OpenTextFile(reader, path));
  close(writer);
  EXPECT_EQ(ReadAllLines(path), Lines{"x"});
}

TEST_F(ReaderTest, Cp1251NameReachesTheFileSystemAsUtf8) {
  Write("стили.txt", "Rock\n");
  EXPECT_EQ(ReadAllLines(dir_ + "/" + Cp1251("стили.txt")), Lines{"Rock"});
}

}  // namespace
