#include "shell/row_icon_file.h"

#include "shell/file_port.h"

std::string ReadRowIconFile(const std::string& fileName) {
  FileHandle file = OpenFileForReading(fileName);
  if (file == NoFile) return {};
  std::string bytes;
  uint64_t size = FileSize(file);
  if (size <= RowIconFileLimit) {
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    while (got < bytes.size()) {
      size_t read = ReadFromFile(file, bytes.data() + got, bytes.size() - got);
      if (read == 0) break;
      got += read;
    }
    bytes.resize(got);
  }
  CloseFile(file);
  return bytes;
}
