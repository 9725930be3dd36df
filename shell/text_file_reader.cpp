#include "shell/text_file_reader.h"

namespace {

bool IsLineEnd(unsigned char byte) { return byte == '\n' || byte == '\0' || byte == '\r'; }

// Makes sure a byte is in the block when one is left in the file. False at the end or on error.
bool FillBlock(TextFileReader& reader) {
  if (reader.file == NoFile) return false;
  if (reader.nextByte < reader.validBytes) return true;
  reader.blockOffset += reader.validBytes;
  reader.nextByte = 0;
  reader.validBytes = ReadFromFile(reader.file, reader.buffer.get(), TextFileBlockSize);
  return reader.validBytes > 0;
}

// Index of the first line end in the block from nextByte on, or validBytes when there is none.
size_t RunEnd(const TextFileReader& reader) {
  size_t at = reader.nextByte;
  while (at < reader.validBytes && !IsLineEnd(reader.buffer[at])) ++at;
  return at;
}

// Consumes the line end at nextByte; CR LF counts as one.
void TakeLineEnd(TextFileReader& reader) {
  unsigned char byte = reader.buffer[reader.nextByte++];
  if (byte == '\r' && FillBlock(reader) && reader.buffer[reader.nextByte] == '\n') ++reader.nextByte;
}

// Reads on up to the line end (left unconsumed) and gives the number of bytes passed.
uint64_t SkipToLineEnd(TextFileReader& reader) {
  uint64_t passed = 0;
  while (FillBlock(reader)) {
    size_t end = RunEnd(reader);
    passed += end - reader.nextByte;
    reader.nextByte = end;
    if (end < reader.validBytes) break;
  }
  return passed;
}

// Makes room in line for the rest of it, measured by reading ahead, and goes back to where it
// was. Growing a text by doubling would hold the old and the new copy at once. A failed seek
// counts as a read error: the file ends here.
void ReserveRestOfLine(TextFileReader& reader, std::string& line) {
  uint64_t start = reader.blockOffset + reader.nextByte;
  uint64_t rest = SkipToLineEnd(reader);
  reader.blockOffset = start;
  reader.validBytes = 0;
  reader.nextByte = 0;
  if (!SeekFile(reader.file, start)) {
    CloseFile(reader.file);
    reader.file = NoFile;
    return;
  }
  line.reserve(line.size() + static_cast<size_t>(rest));
}

}  // namespace

bool OpenTextFile(TextFileReader& reader, const std::string& path) {
  CloseTextFile(reader);
  FileHandle file = OpenFileForReading(path);
  if (file == NoFile) return false;
  reader.file = file;
  reader.buffer = std::make_unique<unsigned char[]>(TextFileBlockSize);
  return true;
}

bool AtEndOfFile(TextFileReader& reader) { return !FillBlock(reader); }

std::string ReadLine(TextFileReader& reader) {
  std::string line;
  bool measured = false;
  while (FillBlock(reader)) {
    if (!measured && line.size() >= TextFileBlockSize) {
      ReserveRestOfLine(reader, line);
      measured = true;
      continue;
    }
    size_t end = RunEnd(reader);
    line.append(reinterpret_cast<const char*>(reader.buffer.get() + reader.nextByte),
                end - reader.nextByte);
    reader.nextByte = end;
    if (end < reader.validBytes) {
      TakeLineEnd(reader);
      break;
    }
  }
  return line;
}

void CloseTextFile(TextFileReader& reader) {
  CloseFile(reader.file);
  reader.file = NoFile;
  reader.buffer.reset();
  reader.blockOffset = 0;
  reader.validBytes = 0;
  reader.nextByte = 0;
}
