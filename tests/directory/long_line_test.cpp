// A long line is held once: the reader reads it into a text of its size, and the resolver cuts
// the URL out of the line it got instead of copying it. The peak resident memory of the process
// is measured around the read (reset through /proc/self/clear_refs, read from VmHWM); the bound
// is the line's size and 5 % more, plus 32 MiB for everything else. Measured here: 1.00 times
// the line for both. Before, a 1 GB "File" line peaked at 3.0 times the line (the resolver's
// copies), and a text grown by doubling just past a power of two at 1.8 times.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "directory/playlist_resolver.h"
#include "shell/text_file_reader.h"
#include "tests/support/generated_server.h"
#include "tests/support/peak_memory.h"
#include "tests/support/working_directory.h"

namespace {

constexpr uint64_t LineSize = 1000000000;
constexpr uint64_t ReaderLineSize = 600000000;  // just past 2^29, where doubling costs most
constexpr size_t Piece = 1000000;
constexpr uint64_t Slack = 32ull << 20;

uint64_t AllowedPeak(uint64_t line) { return line + line / 20 + Slack; }

bool WriteLongLineFile(const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  std::string piece(Piece, 'x');
  bool written = true;
  for (uint64_t n = 0; written && n < ReaderLineSize / Piece; ++n) {
    written = std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
  }
  written = written && std::fputs("\r\nnext\n", file) >= 0;
  return std::fclose(file) == 0 && written;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Measurable = false;  // the sanitizer's own bookkeeping grows with the line
#else
constexpr bool Measurable = true;
#endif

TEST(LongLine, TheReaderHoldsALongLineOnce) {
  TemporaryWorkingDirectory directory;
  ASSERT_TRUE(directory.Ready()) << directory.Error();
  ASSERT_TRUE(WriteLongLineFile("page.txt"));
  TextFileReader reader;
  ASSERT_TRUE(OpenTextFile(reader, "page.txt"));
  ASSERT_TRUE(ResetPeakResident());
  uint64_t before = PeakResident();
  {
    std::string line = ReadLine(reader);
    EXPECT_EQ(line.size(), ReaderLineSize);
    EXPECT_EQ(line.find_first_not_of('x'), std::string::npos);
  }
  uint64_t peak = PeakResident() - before;
  EXPECT_EQ(ReadLine(reader), "next");
  EXPECT_TRUE(AtEndOfFile(reader));
  CloseTextFile(reader);
  std::remove("page.txt");
  std::printf("reading a %llu-byte line peaked %llu bytes above the start\n",
              static_cast<unsigned long long>(ReaderLineSize), static_cast<unsigned long long>(peak));
  if (Measurable) {
    EXPECT_LE(peak, AllowedPeak(ReaderLineSize)) << "the read peaked at " << peak << " bytes";
  }
}

TEST(LongLine, TheResolverCutsTheUrlOutOfALineOfAGigabyte) {
  TemporaryWorkingDirectory directory;
  ASSERT_TRUE(directory.Ready()) << directory.Error();
  const std::string prefix = "[playlist]\r\nNumberOfEntries=1\r\nFile1=http://";
  const std::string suffix = "\r\nTitle1=Long\r\n";
  // A megabyte short of a gigabyte, so the whole playlist stays under the download's cap.
  const uint64_t urlRest = LineSize - Piece;
  const uint64_t bodySize = prefix.size() + urlRest + suffix.size();
  GeneratedServer server({"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bodySize) +
                              "\r\n\r\n",
                          prefix, std::string(Piece, 'x'), urlRest / Piece, suffix});
  ASSERT_TRUE(server.Listening());
  ASSERT_TRUE(ResetPeakResident());
  uint64_t before = PeakResident();
  uint64_t peak = 0;
  {
    std::string url = ResolveStreamUrl(server.Url("/long.pls"));
    peak = PeakResident() - before;
    EXPECT_EQ(url.size(), urlRest + 7);
    EXPECT_EQ(url.substr(0, 8), "http://x");
  }
  server.Stop();
  std::printf("resolving a %llu-byte line peaked %llu bytes above the start\n",
              static_cast<unsigned long long>(prefix.size() + urlRest),
              static_cast<unsigned long long>(peak));
  if (Measurable) {
    EXPECT_LE(peak, AllowedPeak(prefix.size() + urlRest)) << "resolving peaked at " << peak << " bytes";
  }
}

}  // namespace
