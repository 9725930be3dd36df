// DownloadToFile against a server that answers with any bytes, in any pieces, and then closes:
// it never crashes, holds no more than a piece of the body, ends as soon as the server has
// closed, and leaves the file untouched whenever it gives false. Half the inputs are instead a
// well-formed response that frames the rest of the input as its body, with a length, in chunks
// or up to the close, under header names in any case: that body must land in the file exactly.
// The body's scratch file never stays behind.
#include <dirent.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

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
constexpr int MaxChunkSizes = 4;

constexpr std::array<const char*, 2> StatusLines = {"HTTP/1.1 200 OK", "HTTP/1.0 302 Found"};
constexpr std::array<const char*, 3> LengthHeaders = {"Content-Length: ", "content-length:", "CONTENT-LENGTH:  "};
constexpr std::array<const char*, 2> ChunkedHeaders = {"Transfer-Encoding: chunked", "transfer-ENCODING: gzip, chunked"};

enum class Framing { Length, Chunked, UpToClose };

struct FramedResponse {
  ServedBytes served;
  std::string body;  // what the file must hold
};

std::string Hex(size_t value, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value > 0);
  return text;
}

// The body in chunks of the given sizes, taken in turn; a size line may carry an extension.
std::string ChunkedBody(std::string_view body, const std::vector<size_t>& sizes, bool upperCase,
                        bool extension) {
  std::string coded;
  for (size_t from = 0, turn = 0; from < body.size(); ++turn) {
    size_t size = std::min(std::max<size_t>(sizes[turn % sizes.size()], 1), body.size() - from);
    coded += Hex(size, upperCase) + (extension ? ";name=value" : "") + "\r\n";
    coded += std::string(body.substr(from, size)) + "\r\n";
    from += size;
  }
  return coded + "0\r\n\r\n";
}

FramedResponse TakeFramedResponse(FuzzedDataProvider& input) {
  auto framing = static_cast<Framing>(input.ConsumeIntegralInRange(0, 2));
  std::string head = std::string(input.PickValueInArray(StatusLines)) + "\r\nServer: fuzz\r\n";
  const char* lengthHeader = input.PickValueInArray(LengthHeaders);
  const char* chunkedHeader = input.PickValueInArray(ChunkedHeaders);
  std::vector<size_t> sizes(input.ConsumeIntegralInRange(1, MaxChunkSizes));
  for (size_t& size : sizes) size = input.ConsumeIntegral<uint16_t>();
  bool upperCase = input.ConsumeBool();
  bool extension = input.ConsumeBool();
  std::vector<size_t> cuts = TakeCuts(input);
  std::string body = input.ConsumeRemainingBytesAsString();

  std::string coded = body;
  if (framing == Framing::Length) head += lengthHeader + std::to_string(body.size()) + "\r\n";
  if (framing == Framing::Chunked) {
    head += std::string(chunkedHeader) + "\r\n";
    coded = ChunkedBody(body, sizes, upperCase, extension);
  }
  return {PiecesScript(head + "\r\n" + coded, std::move(cuts)), std::move(body)};
}

// The names in the working directory other than the file itself.
int OtherNames() {
  int others = 0;
  if (DIR* dir = opendir(".")) {
    while (dirent* entry = readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name != "." && name != ".." && name != FileName) ++others;
    }
    closedir(dir);
  }
  return others;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartSocketLayer();
  EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::optional<std::string> body;  // set for a well-formed response
  ServedBytes served;
  if (input.ConsumeBool()) {
    FramedResponse framed = TakeFramedResponse(input);
    served = std::move(framed.served);
    body = std::move(framed.body);
  } else {
    served = TakeServedBytes(input, "");
  }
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
  Require(OtherNames() == 0, "no scratch file stays behind");
  if (body) {
    Require(stored && *file == *body, "a well-formed response's body lands in the file exactly");
  } else if (stored) {
    Require(file->size() <= served.bytes.size(), "the file holds no more than the server sent");
  } else {
    Require(*file == EarlierContent, "a failed download leaves the file as it was");
  }
  return 0;
}
