// DownloadToFile against a real HTTP server on loopback: Python's http.server, started for the
// test on a free port and ended again by its PID.
#include <gtest/gtest.h>

#include <string>

#include "directory/download.h"
#include "tests/directory/download_checks.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_port.h"
#include "tests/support/working_directory.h"

namespace {

// Stores a 409600-byte page in a temporary directory and lets the server publish that same
// directory, where the tests also put Temp.txt. SetUp has to go in this order: write the page,
// pick a port, start the process, wait for it to accept. The tests then compare the stored file
// with the bytes kept in memory.
class RealServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Ready()) << dir_.Error();
    ASSERT_TRUE(WriteFileBytes("page.html", page_));
    port_ = FreeLoopbackPort();
    ASSERT_NE(port_, 0);
    pid_ = StartProgram({PYTHON3_PATH, "-m", "http.server", std::to_string(port_), "--bind",
                         "127.0.0.1", "--directory", dir_.Path()});
    ASSERT_GT(pid_, 0) << "could not start " << PYTHON3_PATH;
    // A started process is not yet a listening one; without this wait the first download could be
    // refused.
    ASSERT_TRUE(WaitUntilAccepting(port_, 10000))
        << "python3 -m http.server did not come up on " << port_;
  }
  void TearDown() override { StopProgram(pid_); }

  std::string Url(const std::string& path) const {
    return WithPort("http://127.0.0.1:{port}", port_) + path;
  }

  TemporaryWorkingDirectory dir_;
  const std::string page_ = BodyBytes(400 * 1024);
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

TEST_F(RealServerTest, StoresALargePageByteForByte) {
  ASSERT_TRUE(DownloadToFile(Url("/page.html"), "Temp.txt"));
  EXPECT_TRUE(HoldsBytes(ReadFileBytes("Temp.txt"), page_));
}

// No missing.html exists in the served directory, so the server answers with an error status and
// the file written beforehand must keep its bytes.
TEST_F(RealServerTest, MissingPageGivesFalseAndLeavesTheFile) {
  ASSERT_TRUE(WriteFileBytes("Temp.txt", EarlierPage));
  EXPECT_FALSE(DownloadToFile(Url("/missing.html"), "Temp.txt"));
  EXPECT_EQ(ReadFileBytes("Temp.txt"), std::string(EarlierPage));
}

}  // namespace
