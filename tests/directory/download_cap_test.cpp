// The 1000000000-byte cap on a stored body holds for every framing: a length beyond it or
// absurd, chunk sizes beyond it, endless chunks, and no framing at all. A body exactly at the
// cap is stored whole. The bodies are generated as they go out, so neither side holds them; the
// server sends at most 1 MiB beyond the cap and then closes, so a broken cap shows as a larger
// file rather than a download that never ends. Each case leaves a 1 GB file, removed at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "directory/download.h"
#include "tests/support/generated_server.h"
#include "tests/support/working_directory.h"

namespace {

constexpr uint64_t Cap = 1000000000;
constexpr size_t Mega = 1000000;
constexpr size_t Chunk = 65536;

// Data bytes of every value, CR, LF and NUL among them.
std::string DataPiece(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

const std::string MegaPiece = DataPiece(Mega);
const std::string ChunkPiece = DataPiece(Chunk);

std::string Head(const std::string& framing) { return "HTTP/1.1 200 OK\r\n" + framing + "\r\n"; }

struct CapCase {
  std::string name;
  GeneratedResponse response;
  const std::string* data;  // the piece whose bytes, repeated, the file must hold
};

std::vector<CapCase> CapCases() {
  const uint64_t beyond = Cap / Mega + 1;  // the cap and 1 MB more
  const std::string sizeLine = "10000\r\n";
  return {
      {"LengthOfTwoToThe64MinusOne",
       {Head("Content-Length: 18446744073709551615\r\n"), "", MegaPiece, beyond, ""}, &MegaPiece},
      {"LengthOfManyNines",
       {Head("Content-Length: " + std::string(40, '9') + "\r\n"), "", MegaPiece, beyond, ""},
       &MegaPiece},
      {"LengthExactlyTheCap",
       {Head("Content-Length: 1000000000\r\n"), "", MegaPiece, Cap / Mega, ""}, &MegaPiece},
      {"ChunkSizeOfManyFs",
       {Head("Transfer-Encoding: chunked\r\n"), std::string(40, 'F') + "\r\n", MegaPiece, beyond, ""},
       &MegaPiece},
      {"EndlessChunksOf64KiB",
       {Head("Transfer-Encoding: chunked\r\n"), "", sizeLine + ChunkPiece + "\r\n",
        (Cap + Mega) / Chunk + 1, ""},
       &ChunkPiece},
      {"ChunksEndingExactlyAtTheCap",
       {Head("Transfer-Encoding: chunked\r\n"), "", "F4240\r\n" + MegaPiece + "\r\n", Cap / Mega,
        "0\r\n\r\n"},
       &MegaPiece},
      {"NoFramingBeyondTheCap", {Head(""), "", MegaPiece, beyond, ""}, &MegaPiece},
  };
}

// The file's size, and whether its last bytes are those the repeated piece puts there.
struct StoredFile {
  uint64_t size = 0;
  bool tailMatches = false;
};

StoredFile Inspect(const char* path, const std::string& piece) {
  StoredFile stored;
  struct stat status;
  if (stat(path, &status) != 0) return stored;
  stored.size = static_cast<uint64_t>(status.st_size);
  constexpr size_t TailSize = 4096;
  if (stored.size < TailSize) return stored;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return stored;
  std::string tail(TailSize, '\0');
  uint64_t from = stored.size - TailSize;
  bool read = fseeko(file, static_cast<off_t>(from), SEEK_SET) == 0 &&
              std::fread(tail.data(), 1, TailSize, file) == TailSize;
  std::fclose(file);
  stored.tailMatches = read;
  for (size_t i = 0; read && i < TailSize; ++i) {
    if (tail[i] != piece[(from + i) % piece.size()]) stored.tailMatches = false;
  }
  return stored;
}

TEST(DownloadCap, EveryFramingStopsAtTheCapAndKeepsWhatArrived) {
  TemporaryWorkingDirectory directory;
  ASSERT_TRUE(directory.Ready()) << directory.Error();
  for (const CapCase& c : CapCases()) {
    GeneratedServer server(c.response);
    ASSERT_TRUE(server.Listening()) << c.name;
    EXPECT_TRUE(DownloadToFile(server.Url("/big"), "Temp.txt")) << c.name;
    server.Stop();
    StoredFile stored = Inspect("Temp.txt", *c.data);
    EXPECT_EQ(stored.size, Cap) << c.name << ": the server sent " << server.BodyBytesSent();
    EXPECT_TRUE(stored.tailMatches) << c.name << ": the file does not end in the body's bytes";
    std::remove("Temp.txt");
  }
}

}  // namespace
