/*
 * Loads an icon file whole and, as a separate step, splits the bytes of one into its directory
 * entries. The parser opens nothing and copies no image: its entries are views, so the caller must
 * keep the bytes alive and unchanged while using them.
 */
#include "shell/row_icon_file.h"

#include "shell/file_port.h"

namespace {

constexpr size_t DirectoryBytes = 6, EntryBytes = 16;

uint32_t LittleEndianAt(std::string_view bytes, size_t offset, size_t length) {
  uint32_t value = 0;
  // Goes from the last byte down, so 01 02 gives 0x0201. The caller checks the range.
  for (size_t i = length; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

}  // namespace

std::string ReadRowIconFile(const std::string& fileName) {
  FileHandle file = OpenFileForReading(fileName);
  if (file == NoFile) return {};
  std::string bytes;
  uint64_t size = FileSize(file);
  if (size <= RowIconFileLimit) {
    bytes.resize(static_cast<size_t>(size));
    size_t got = 0;
    // A read may give less than asked for, so this goes on until the size is reached or a read
    // gives nothing.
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

// The directory: a reserved 0, the type 1 for icons and the count, then per entry width,
// height, colours, a reserved byte, planes, bits per pixel, the image's length and its offset.
std::vector<IconFileEntry> IconFileEntries(std::string_view bytes) {
  if (bytes.size() < DirectoryBytes || LittleEndianAt(bytes, 0, 2) != 0 || LittleEndianAt(bytes, 2, 2) != 1) return {};
  size_t count = LittleEndianAt(bytes, 4, 2);
  // 38 bytes have room for (38 - 6) / 16 = 2 entries, so a count of 3 gives none.
  if ((bytes.size() - DirectoryBytes) / EntryBytes < count) return {};
  std::vector<IconFileEntry> entries;
  for (size_t index = 0; index < count; ++index) {
    size_t at = DirectoryBytes + index * EntryBytes;
    uint64_t length = LittleEndianAt(bytes, at + 8, 4), offset = LittleEndianAt(bytes, at + 12, 4);
    // Testing the offset first keeps the subtraction from wrapping.
    if (offset > bytes.size() || length > bytes.size() - offset) continue;
    IconFileEntry entry;
    entry.width = bytes[at] == 0 ? 256 : static_cast<unsigned char>(bytes[at]);
    entry.height = bytes[at + 1] == 0 ? 256 : static_cast<unsigned char>(bytes[at + 1]);
    entry.fields = bytes.substr(at, EntryBytes);
    entry.image = bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
    entries.push_back(entry);
  }
  return entries;
}
