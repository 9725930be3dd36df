// ReadLine over any file: the lines come out as the line rules say, whatever bytes the file
// holds and wherever the 4096-byte blocks cut them, and the end is reached exactly once.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_directory.h"
#include "shell/text_file_reader.h"

namespace {

constexpr const char* FileName = "lines.txt";

// LF and NUL end a line; CR ends it too and takes an LF right behind it along.
std::vector<std::string> LinesByTheRules(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char byte = bytes[i];
    if (byte != '\n' && byte != '\0' && byte != '\r') {
      line.push_back(byte);
      if (i + 1 == bytes.size()) lines.push_back(line);
      continue;
    }
    if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  return lines;
}

void WriteWholeFile(std::string_view bytes) {
  int file = open(FileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Require(file >= 0, "the fixture file can be written");
  Require(write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
          "the fixture file takes every byte");
  close(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WriteWholeFile(bytes);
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
