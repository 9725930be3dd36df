#include "shell/text_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "shell/cp1251.h"

namespace {

// Another program writing the file makes the open fail. Linux has no share modes; a read lease
// cannot be taken while anyone holds the file open for writing, which is the same test. It is
// released at once, so it never interferes with later writers.
bool HeldOpenForWriting(int fd) {
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;
}

// Makes sure a byte is in the block when one is left in the file. False at the end or on error.
bool FillBlock(TextFileReader& reader) {
  if (reader.fd < 0) return false;
  if (reader.nextByte < reader.validBytes) return true;
  ssize_t got;
  do {
    got = read(reader.fd, reader.buffer.get(), TextFileBlockSize);
  } while (got < 0 && errno == EINTR);
  reader.nextByte = 0;
  reader.validBytes = got > 0 ? static_cast<size_t>(got) : 0;
  return reader.validBytes > 0;
}

}  // namespace

bool OpenTextFile(TextFileReader& reader, const std::string& path) {
  CloseTextFile(reader);
  int fd = open(Utf8FromCp1251(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (HeldOpenForWriting(fd)) {
    close(fd);
    return false;
  }
  reader.fd = fd;
  reader.buffer = std::make_unique<unsigned char[]>(TextFileBlockSize);
  reader.validBytes = 0;
  reader.nextByte = 0;
  return true;
}

bool AtEndOfFile(TextFileReader& reader) { return !FillBlock(reader); }

std::string ReadLine(TextFileReader& reader) {
  std::string line;
  while (FillBlock(reader)) {
    unsigned char byte = reader.buffer[reader.nextByte++];
    if (byte == '\n' || byte == '\0') return line;
    if (byte == '\r') {
      if (FillBlock(reader) && reader.buffer[reader.nextByte] == '\n') ++reader.nextByte;
      return line;
    }
    line.push_back(static_cast<char>(byte));
  }
  return line;
}

void CloseTextFile(TextFileReader& reader) {
  if (reader.fd >= 0) close(reader.fd);
  reader.fd = -1;
  reader.buffer.reset();
  reader.validBytes = 0;
  reader.nextByte = 0;
}
