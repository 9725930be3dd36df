#pragma once
// The row icons' files, read whole through the file port for both window layers, which decode
// the bytes themselves. GUI thread only.
#include <cstdint>
#include <string>

// Even a 4096 x 4096 picture in full colour, stored as a plain bitmap (48 MiB), is still read and
// scaled down; a larger file is not taken for an icon and not read, so memory stays bounded.
constexpr uint64_t RowIconFileLimit = 64 << 20;

// The whole file, or nothing when it cannot be read: missing, not a regular file, or above the
// limit. A file that shrinks meanwhile gives what it still holds.
std::string ReadRowIconFile(const std::string& fileName);
