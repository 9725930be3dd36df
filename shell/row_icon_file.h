#pragma once
// The row icons' files, read whole through the file port for both window layers, which decode
// the bytes themselves, and the directory of an icon file, which both read to pick the one image
// they decode. GUI thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Even a 4096 x 4096 picture in full colour, stored as a plain bitmap (48 MiB), is still read and
// scaled down; a larger file is not taken for an icon and not read, so memory stays bounded.
constexpr uint64_t RowIconFileLimit = 64 << 20;

// The whole file, or nothing when it cannot be read: missing, not a regular file, or above the
// limit. A file that shrinks meanwhile gives what it still holds.
std::string ReadRowIconFile(const std::string& fileName);

// One image of an icon file, as the file's directory states it.
struct IconFileEntry {
  int width = 0;  // 1 to 256 pixels (the file's 0 stands for 256)
  int height = 0;
  std::string_view fields;  // the entry's 16 bytes in the directory, as the file has them
  std::string_view image;   // the bytes the entry points at, all inside the file
};

// The entries of an icon file whose image lies inside the file, in the directory's order, each
// pointing into bytes. None when the bytes are no icon file or its directory is cut short. What
// an image holds is not looked at: a directory may name one image many times, and only the image
// that is picked need be decoded.
std::vector<IconFileEntry> IconFileEntries(std::string_view bytes);
