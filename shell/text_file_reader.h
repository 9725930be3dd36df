#pragma once
// One open text file, read line by line. Shared by the genre file, the genre page and the
// playlist. Every caller opens, reads to the end or to its first match, and closes again
// before it returns, so at most one file is open at any time. Single-threaded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/file_port.h"

constexpr size_t TextFileBlockSize = 4096;  // the file is fetched from the system in blocks this size

struct TextFileReader {
  FileHandle file = NoFile;                   // NoFile while closed
  std::unique_ptr<unsigned char[]> buffer;    // TextFileBlockSize bytes while open
  uint64_t blockOffset = 0;                   // where in the file the last block began
  size_t validBytes = 0;                      // bytes of the last block
  size_t nextByte = 0;                        // index of the first byte not handed out yet
};

// path holds Windows-1251 bytes; relative paths are taken against the working directory.
// Opens for reading only and never creates. False when the file is missing, unreadable, not a
// regular file (a FIFO, a device, a directory: refused without blocking, before any read), or
// held open for writing by another program.
bool OpenTextFile(TextFileReader& reader, const std::string& path);

// True exactly when no byte is left. A read error counts as the end. Consumes nothing.
bool AtEndOfFile(TextFileReader& reader);

// The next line without its terminator: LF, NUL, CR or CR LF end a line; LF CR is two ends.
// At the end of the file: the empty text. Lines have no length limit; a line longer than a
// block is measured to its end first and then read into a text of exactly its size, so the
// reader never holds more than the one copy of it that it returns.
std::string ReadLine(TextFileReader& reader);

void CloseTextFile(TextFileReader& reader);
