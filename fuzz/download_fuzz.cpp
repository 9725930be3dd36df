// DownloadToFile against a server that answers with any bytes, in any pieces, and then closes:
// it never crashes, holds no more than a piece of the body, ends as soon as the server has
// closed, and leaves the file untouched whenever it gives false.
#include <chrono>
#include <cstdint>

#include "directory/download.h"
#include "directory/socket_layer.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_directory.h"
#include "fuzz/served_bytes.h"
#include "tests/support/file_bytes.h"

namespace {

constexpr const char* FileName = "Temp.txt";
constexpr const char* EarlierContent = "the page of an earlier download";
// Once the server has closed, every wait ends at once; a wait that ran to its limit (at least
// 9 seconds) would show here. Far above what a loaded machine adds.
constexpr auto ClosedServerLimit = std::chrono::seconds(5);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartSocketLayer();
  EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  ServedBytes served = TakeServedBytes(input, "");
  loopback::ScriptedServer server(served.script, FuzzServerOptions());
  Require(server.Listening(), "a loopback server can listen");
  Require(WriteFileBytes(FileName, EarlierContent), "the earlier file can be written");

  auto began = std::chrono::steady_clock::now();
  bool stored = DownloadToFile(server.Url("/radio/Rock"), FileName);
  Require(std::chrono::steady_clock::now() - began < ClosedServerLimit,
          "a download ends once the server has closed");
  server.Finish();

  auto file = ReadFileBytes(FileName);
  Require(file.has_value(), "the file is still there");
  if (stored) {
    Require(file->size() <= served.bytes.size(), "the file holds no more than the server sent");
  } else {
    Require(*file == EarlierContent, "a failed download leaves the file as it was");
  }
  return 0;
}
