// ReadLine over any file: the lines come out as the line rules say, whatever bytes the file
// holds and wherever the 4096-byte blocks cut them, and the end is reached exactly once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/line_rules.h"
#include "fuzz/scratch_directory.h"
#include "shell/text_file_reader.h"
#include "tests/support/file_bytes.h"

namespace {

constexpr const char* FileName = "lines.txt";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Require(WriteFileBytes(FileName, bytes), "the fixture file can be written");
  TextFileReader reader;
  Require(OpenTextFile(reader, FileName), "a readable file opens");
  std::vector<std::string> lines;
  while (!AtEndOfFile(reader)) lines.push_back(ReadLine(reader));
  Require(ReadLine(reader).empty(), "ReadLine at the end gives the empty text");
  Require(AtEndOfFile(reader), "the end stays the end");
  CloseTextFile(reader);
  Require(lines == LinesByTheRules(bytes), "the lines follow the line rules");
  return 0;
}
