#include "shell/win32/window_image_bytes.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "shell/row_icon_file.h"

namespace {

// The directory handed to the system: as an icon file's, but each entry's last field, the
// image's place in the file, is a 16-bit id (as in an icon resource).
constexpr size_t GroupDirectoryBytes = 6, GroupEntryFields = 12;

// Where the parts of a device-independent bitmap end, counted from the start of its header.
// pixels 0: no bitmap the layer draws.
struct DibLayout {
  uint64_t tableEnd = 0;  // the header with its colour table or masks
  uint64_t pixels = 0;    // the bytes of the pixel rows, and of an icon's mask below them
};

template <typename T>
bool ReadAt(std::string_view bytes, uint64_t offset, T& out) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
  std::memcpy(&out, bytes.data() + offset, sizeof(T));
  return true;
}

// Sizes from a file can be absurd: a product that does not fit is as good as endless.
uint64_t Times(uint64_t a, uint64_t b) {
  return b != 0 && a > std::numeric_limits<uint64_t>::max() / b ? std::numeric_limits<uint64_t>::max() : a * b;
}

uint64_t RowBytes(uint64_t width, uint64_t bitCount) { return (width * bitCount + 31) / 32 * 4; }

// An icon's bitmap is twice its height: the colour rows, then the one-bit mask rows.
DibLayout LayOutDib(const BITMAPINFOHEADER& header, bool icon) {
  if (header.biSize < sizeof header || header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1) return {};
  uint64_t paletteLimit = 0;
  switch (header.biBitCount) {
    case 1: case 4: case 8: paletteLimit = uint64_t{1} << header.biBitCount; break;
    case 16: case 24: case 32: break;
    default: return {};
  }
  if (paletteLimit != 0 && header.biClrUsed > paletteLimit) return {};
  uint64_t colours = header.biClrUsed != 0 ? header.biClrUsed : paletteLimit;
  DibLayout layout;
  layout.tableEnd = header.biSize + colours * sizeof(RGBQUAD);
  int64_t height = header.biHeight;
  uint64_t rows = static_cast<uint64_t>(height < 0 ? -height : height);
  uint64_t width = static_cast<uint64_t>(header.biWidth);
  switch (header.biCompression) {
    case BI_RGB: break;
    case BI_BITFIELDS:
      if (icon || (header.biBitCount != 16 && header.biBitCount != 32)) return {};
      if (header.biSize == sizeof header) layout.tableEnd += 3 * sizeof(DWORD);
      break;
    case BI_RLE8:
    case BI_RLE4:
      if (icon || header.biBitCount != (header.biCompression == BI_RLE8 ? 8 : 4) || height < 0 ||
          header.biSizeImage == 0 || Times(RowBytes(width, header.biBitCount), rows) > RowIconFileLimit) {
        return {};
      }
      layout.pixels = header.biSizeImage;
      return layout;
    default: return {};
  }
  if (icon) {
    if (height < 0 || rows / 2 == 0) return {};
    uint64_t colourPart = Times(RowBytes(width, header.biBitCount), rows / 2);
    uint64_t maskPart = Times(RowBytes(width, 1), rows / 2);
    layout.pixels = colourPart > std::numeric_limits<uint64_t>::max() - maskPart
                        ? std::numeric_limits<uint64_t>::max()
                        : colourPart + maskPart;
  } else {
    layout.pixels = Times(RowBytes(width, header.biBitCount), rows);
  }
  return layout;
}

uint32_t BigEndianAt(std::string_view bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = offset; i < offset + 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// A PNG image is decoded by the system, which checks its chunks; only its size, from the
// header chunk that comes first, is bounded here. A bitmap must hold its colour table, its
// pixels and its mask within the entry.
bool EntryHoldsAnImage(std::string_view image) {
  constexpr std::string_view pngStart("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  if (image.substr(0, 8) == pngStart.substr(0, 8)) {
    constexpr size_t headerEnd = 24;  // the signature, the chunk's length and type, width, height
    return image.size() >= headerEnd && image.substr(0, pngStart.size()) == pngStart &&
           Times(Times(BigEndianAt(image, 16), BigEndianAt(image, 20)), 4) <= RowIconFileLimit;
  }
  BITMAPINFOHEADER header;
  if (!ReadAt(image, 0, header)) return false;
  DibLayout layout = LayOutDib(header, true);
  return layout.pixels != 0 && layout.tableEnd <= image.size() && layout.pixels <= image.size() - layout.tableEnd;
}

}  // namespace

HICON IconFromFileBytes(std::string_view bytes, int width, int height) {
  // The directory handed to the system holds the usable entries only, each under the id of its
  // place among them; only the one the system picks is decoded.
  std::vector<IconFileEntry> entries = IconFileEntries(bytes);
  std::string group(GroupDirectoryBytes, '\0');
  std::vector<std::string_view> images;
  for (const IconFileEntry& entry : entries) {
    if (!EntryHoldsAnImage(entry.image)) continue;
    WORD id = static_cast<WORD>(images.size() + 1);
    images.push_back(entry.image);
    group.append(entry.fields.substr(0, GroupEntryFields));
    group.append(reinterpret_cast<const char*>(&id), sizeof id);
  }
  if (images.empty()) return nullptr;
  const WORD directory[] = {0, 1, static_cast<WORD>(images.size())};
  std::memcpy(group.data(), directory, sizeof directory);
  int id = LookupIconIdFromDirectoryEx(reinterpret_cast<PBYTE>(group.data()), TRUE, width, height, LR_DEFAULTCOLOR);
  if (id < 1 || static_cast<size_t>(id) > images.size()) return nullptr;
  std::string_view image = images[static_cast<size_t>(id) - 1];
  return CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(image.data())),
                                  static_cast<DWORD>(image.size()), TRUE, 0x00030000, width, height, LR_DEFAULTCOLOR);
}

HBITMAP BitmapFromFileBytes(std::string_view bytes) {
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER header;
  if (!ReadAt(bytes, 0, file) || !ReadAt(bytes, sizeof file, header)) return nullptr;
  DibLayout layout = LayOutDib(header, false);
  if (layout.pixels == 0) return nullptr;
  uint64_t tableEnd = sizeof file + layout.tableEnd;
  if (tableEnd > bytes.size() || file.bfOffBits < tableEnd || file.bfOffBits > bytes.size() ||
      layout.pixels > bytes.size() - file.bfOffBits) {
    return nullptr;
  }
  // The header and its table, copied so that GDI reads them at their natural alignment.
  std::vector<DWORD> info((layout.tableEnd + sizeof(DWORD) - 1) / sizeof(DWORD));
  std::memcpy(info.data(), bytes.data() + sizeof file, layout.tableEnd);
  const BITMAPINFO* fileInfo = reinterpret_cast<const BITMAPINFO*>(info.data());
  // A DIB section holds its pixels unpacked: run-length coded ones are unpacked into it.
  std::vector<DWORD> sectionInfo = info;
  BITMAPINFOHEADER& sectionHeader = reinterpret_cast<BITMAPINFO*>(sectionInfo.data())->bmiHeader;
  if (sectionHeader.biCompression == BI_RLE8 || sectionHeader.biCompression == BI_RLE4) {
    sectionHeader.biCompression = BI_RGB;
    sectionHeader.biSizeImage = 0;
  }
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(sectionInfo.data()), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  // The pixels, or the unpacked size of run-length coded ones, are bounded: so is the height.
  int64_t height = header.biHeight;
  UINT rows = static_cast<UINT>(height < 0 ? -height : height);
  int copied = SetDIBits(dc, bitmap, 0, rows, bytes.data() + file.bfOffBits, fileInfo, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (copied == 0) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}
