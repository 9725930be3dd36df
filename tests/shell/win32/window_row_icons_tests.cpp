// The row icons: read from the working directory as icons or, starting with "BM", as bitmaps;
// each list's image list with its blank entry 0, each icon added once; the grid lines.
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/win32/window_access.h"
#include "tests/shell/icon_file_bytes.h"
#include "tests/shell/win32/window_test_support.h"

namespace {

constexpr int Lists[] = {GenreListView, StationListView};

std::string DataFile(const char* name) { return std::string(EFIRATOR_DATA_DIR) + "/" + name; }

// A bitmap file of side x side pixels, bottom-up unless asked, 24 bits per pixel in a pattern,
// or 4 bits through the implied 16-colour table; the picture is the same either way up.
std::string BitmapFileBytes(int side = 16, int bitCount = 24, bool topDown = false) {
  const int colours = bitCount == 4 ? 16 : 0;
  const int rowBytes = (side * bitCount + 31) / 32 * 4, pixels = rowBytes * side;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info + colours * 4;
  file.bfSize = file.bfOffBits + pixels;
  info.biSize = sizeof info;
  info.biWidth = side;
  info.biHeight = topDown ? -side : side;
  info.biPlanes = 1;
  info.biBitCount = static_cast<WORD>(bitCount);
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  for (int i = 0; i < colours; ++i) bytes += std::string{char(i * 16), char(255 - i * 16), char(i * 8), 0};
  for (int stored = 0; stored < side; ++stored) {
    const int y = topDown ? stored : side - 1 - stored;
    std::string row(rowBytes, '\0');
    for (int x = 0; x < side; ++x) {
      if (bitCount == 4) {
        row[x / 2] = static_cast<char>(row[x / 2] | ((x + y) % 16) << (x % 2 ? 0 : 4));
      } else {
        row[x * 3] = static_cast<char>(x * 16);
        row[x * 3 + 1] = static_cast<char>(y * 16);
        row[x * 3 + 2] = '\xC0';
      }
    }
    bytes += row;
  }
  return bytes;
}

// The bytes, then zeros up to size when that is larger.
void WriteFileBytes(const char* name, const std::string& bytes, uint64_t size = 0) {
  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  if (size > bytes.size()) {
    EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file)) << name;
  }
  CloseHandle(file);
}

std::string ShippedBytes(const char* name) {
  std::string bytes;
  HANDLE file = CreateFileA(DataFile(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  CloseHandle(file);
  return bytes;
}

template <typename T>
std::string With(std::string bytes, size_t offset, T value) {
  return bytes.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
}

// A side x side bitmap run-length coded at 8 bits, a run of one pixel at a time, in the same
// colours and picture as the 4-bit one; stated larger when asked, however few its bytes.
std::string RunLengthBitmapBytes(int side = 16, LONG statedSide = 0) {
  std::string runs;
  for (int stored = 0; stored < side; ++stored) {
    for (int x = 0; x < side; ++x) runs += std::string{1, char((x + side - 1 - stored) % 16)};
    runs += std::string(2, '\0');  // the end of the row
  }
  runs += std::string{0, 1};  // the end of the bitmap
  std::string bytes = BitmapFileBytes(side, 4).substr(0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 16 * 4);
  bytes = With(With(With(bytes, 28, WORD{8}), 30, DWORD{BI_RLE8}), 34, static_cast<DWORD>(runs.size()));
  bytes = With(bytes, 46, DWORD{16});  // colours used
  if (statedSide != 0) bytes = With(With(bytes, 18, statedSide), 22, statedSide);
  return bytes + runs;
}

// The shipped star's single 16 x 16 entry, its bitmap header at ImageStart.
constexpr size_t CountAt = 4, EntryBytesAt = 14, EntryOffsetAt = 18, ImageStart = 22;

// An icon file of two entries: first a 32 x 32 one in one opaque colour, then the shipped star.
std::string TwoSizeIconBytes() {
  std::string star = ShippedBytes("star.ico");
  const int side = 32;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = side;
  info.biHeight = 2 * side;
  info.biPlanes = 1;
  info.biBitCount = 32;
  std::string image(reinterpret_cast<const char*>(&info), sizeof info);
  for (int i = 0; i < side * side; ++i) image += std::string("\xC0\x40\x20\xFF", 4);
  image += std::string(side * 4, '\0');  // the mask: all drawn
  std::string starImage = star.substr(ImageStart);
  std::string bytes = With(star.substr(0, 6), CountAt, WORD{2});
  std::string big = With(With(star.substr(6, 16), 0, WORD{side | side << 8}), 6, WORD{32});
  big = With(With(big, 8, static_cast<DWORD>(image.size())), 12, static_cast<DWORD>(6 + 32));
  std::string small = With(star.substr(6, 16), 12, static_cast<DWORD>(6 + 32 + image.size()));
  return bytes + big + small + image + starImage;
}

// What lies in the working directory under the two icon names.
enum class IconFile { Missing, ShippedIcon, Bitmap, Garbage, Directory };

void PlaceIconFile(const char* name, const char* shipped, IconFile kind) {
  DeleteFileA(name);
  RemoveDirectoryA(name);
  switch (kind) {
    case IconFile::Missing: break;
    case IconFile::ShippedIcon: ASSERT_TRUE(CopyFileA(DataFile(shipped).c_str(), name, FALSE)) << shipped; break;
    case IconFile::Bitmap: WriteFileBytes(name, BitmapFileBytes()); break;
    case IconFile::Garbage: WriteFileBytes(name, "not an icon at all"); break;
    case IconFile::Directory: CreateDirectoryA(name, nullptr); break;
  }
}

// The window is built after the files are in place, in a working directory of the test's own.
class RowIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetCurrentDirectoryA(MAX_PATH, previous_);
    char temporary[MAX_PATH];
    GetTempPathA(MAX_PATH, temporary);
    directory_ = std::string(temporary) + "efirator-row-icons-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(directory_.c_str(), nullptr);
    SetCurrentDirectoryA(directory_.c_str());
  }
  void TearDown() override {
    ReleaseWindow();
    for (const char* name : {"star.ico", "star_loud.ico"}) {
      DeleteFileA(name);
      RemoveDirectoryA(name);
    }
    SetCurrentDirectoryA(previous_);
    RemoveDirectoryA(directory_.c_str());
  }
  void OpenWith(IconFile plain, IconFile loud) {
    PlaceIconFile("star.ico", "star.ico", plain);
    PlaceIconFile("star_loud.ico", "star_loud.ico", loud);
    Open();
  }
  // The plain star holds these bytes, padded with zeros up to size; the loud star is shipped.
  void OpenWithPlainStar(const std::string& bytes, uint64_t size = 0) {
    PlaceIconFile("star.ico", "star.ico", IconFile::Missing);
    WriteFileBytes("star.ico", bytes, size);
    PlaceIconFile("star_loud.ico", "star_loud.ico", IconFile::ShippedIcon);
    Open();
  }
  void Open() {
    StartWindowSystem();
    OpenPlayerWindow();
    ProcessInput();
    TakeEvents();
  }

 private:
  char previous_[MAX_PATH] = {};
  std::string directory_;
};

HIMAGELIST ImagesOf(int list) {
  return reinterpret_cast<HIMAGELIST>(SendMessageA(WidgetHandle(list), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
}

int ImageOfRow(int list, int row) {
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  SendMessageA(WidgetHandle(list), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

// The entry drawn over a red square, row by row.
std::vector<COLORREF> DrawnEntry(HIMAGELIST images, int entry) {
  int width = 0, height = 0;
  ImageList_GetIconSize(images, &width, &height);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(dc, canvas);
  RECT all{0, 0, width, height};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  ImageList_Draw(images, entry, dc, 0, 0, ILD_TRANSPARENT);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
  }
  SelectObject(dc, old);
  DeleteObject(red);
  DeleteObject(canvas);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// Entry 0 drawn over a filled square leaves the square as it was.
bool EntryIsBlank(HIMAGELIST images, int entry) {
  for (COLORREF pixel : DrawnEntry(images, entry)) {
    if (pixel != RGB(255, 0, 0)) return false;
  }
  return true;
}

// What the system's own loader makes of the file, an icon at the small-icon size and a bitmap at
// its own, put into an image list of the small-icon size the way the layer puts its images there.
std::vector<COLORREF> DrawnBySystemLoader(const char* name, bool bitmap) {
  int width = GetSystemMetrics(SM_CXSMICON), height = GetSystemMetrics(SM_CYSMICON);
  HIMAGELIST images = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 1, 1);
  if (bitmap) {
    HANDLE loaded = LoadImageA(nullptr, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    HANDLE sized = CopyImage(loaded, IMAGE_BITMAP, width, height, LR_CREATEDIBSECTION);
    ImageList_Add(images, static_cast<HBITMAP>(sized), nullptr);
    DeleteObject(sized);
    DeleteObject(loaded);
  } else {
    HANDLE loaded = LoadImageA(nullptr, name, IMAGE_ICON, width, height, LR_LOADFROMFILE);
    ImageList_AddIcon(images, static_cast<HICON>(loaded));
    DestroyIcon(static_cast<HICON>(loaded));
  }
  std::vector<COLORREF> pixels = DrawnEntry(images, 0);
  ImageList_Destroy(images);
  return pixels;
}

struct IconCase {
  const char* name;
  IconFile plain;
  IconFile loud;
  int entriesAfterBoth;  // the blank one and each loaded icon
  int plainRowImage;     // entry of a row given PlainStarIcon
  int loudRowImage;
};

TEST_F(RowIconsTest, EachListAddsEachLoadedIconOnceBesideItsBlankEntry) {
  const IconCase cases[] = {
      {"both shipped icons", IconFile::ShippedIcon, IconFile::ShippedIcon, 3, 1, 2},
      {"a bitmap as the plain star", IconFile::Bitmap, IconFile::ShippedIcon, 3, 1, 2},
      {"the loud star missing", IconFile::ShippedIcon, IconFile::Missing, 2, 1, 0},
      {"the plain star unreadable", IconFile::Garbage, IconFile::ShippedIcon, 2, 0, 1},
      {"a directory as the plain star", IconFile::Directory, IconFile::ShippedIcon, 2, 0, 1},
  };
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWith(c.plain, c.loud);
    for (int list : Lists) {
      SCOPED_TRACE(list);
      EXPECT_EQ(ImagesOf(list), nullptr) << "before the first row";
      InsertRow(list, -1, "plain", PlainStarIcon);
      InsertRow(list, -1, "loud", LoudStarIcon);
      InsertRow(list, -1, "plain again", PlainStarIcon);
      ReplaceRow(list, 1, "loud again", LoudStarIcon);
      HIMAGELIST images = ImagesOf(list);
      ASSERT_NE(images, nullptr);
      EXPECT_EQ(ImageList_GetImageCount(images), c.entriesAfterBoth);
      EXPECT_TRUE(EntryIsBlank(images, 0));
      EXPECT_EQ(ImageOfRow(list, 0), c.plainRowImage);
      EXPECT_EQ(ImageOfRow(list, 1), c.loudRowImage);
      EXPECT_EQ(ImageOfRow(list, 2), c.plainRowImage);
      ProcessInput();  // and the repaint
      RECT bounds{};
      bounds.left = LVIR_BOUNDS;
      SendMessageA(WidgetHandle(list), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&bounds));
      EXPECT_EQ(bounds.right - bounds.left, AtScale(350)) << "a row is as wide as the column";
      if (c.plainRowImage > 0) {
        EXPECT_FALSE(EntryIsBlank(images, c.plainRowImage));
      }
      int width = 0, height = 0;
      ImageList_GetIconSize(images, &width, &height);
      EXPECT_EQ(width, GetSystemMetrics(SM_CXSMICON));
      EXPECT_EQ(height, GetSystemMetrics(SM_CYSMICON));
      ClearRows(list);
      EXPECT_EQ(ImageList_GetImageCount(images), 1);
      InsertRow(list, -1, "after the clear", LoudStarIcon);
      EXPECT_EQ(ImageList_GetImageCount(images), c.loudRowImage > 0 ? 2 : 1);
    }
    ReleaseWindow();
  }
}

TEST_F(RowIconsTest, WithoutIconFilesNoListGetsAnImageList) {
  OpenWith(IconFile::Missing, IconFile::Missing);
  for (int list : Lists) {
    InsertRow(list, -1, "a", PlainStarIcon);
    InsertRow(list, -1, "b", LoudStarIcon);
    EXPECT_EQ(ImagesOf(list), nullptr);
    EXPECT_EQ(RowText(list, 1), "b");
  }
}

// Read into memory and built there, an ordinary icon or bitmap comes out exactly as the system's
// own loader makes it from the file: the same image, the same pick among an icon's sizes for the
// small-icon size. Wine's
// loader draws a top-down bitmap black, so that one is held against the same picture bottom-up.
TEST_F(RowIconsTest, OrdinaryImagesComeOutAsTheSystemLoaderMakesThem) {
  struct Case {
    const char* name;
    std::string bytes;
    bool bitmap;
    std::string reference = {};  // the bytes the system loads instead, if any
  };
  const Case cases[] = {
      {"the shipped plain star", ShippedBytes("star.ico"), false},
      {"the shipped loud star", ShippedBytes("star_loud.ico"), false},
      {"an icon of two sizes, the larger first", TwoSizeIconBytes(), false},
      {"a 24-bit bitmap", BitmapFileBytes(), true},
      {"a top-down 24-bit bitmap", BitmapFileBytes(16, 24, true), true, BitmapFileBytes()},
      {"a 32 x 32 bitmap, scaled down", BitmapFileBytes(32), true},
      {"a 4-bit bitmap through its colour table", BitmapFileBytes(16, 4), true},
      {"a run-length coded 8-bit bitmap", RunLengthBitmapBytes(), true, BitmapFileBytes(16, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWithPlainStar(c.bytes);
    if (!c.reference.empty()) WriteFileBytes("star.ico", c.reference);
    std::vector<COLORREF> expected = DrawnBySystemLoader("star.ico", c.bitmap);
    for (int list : Lists) {
      SCOPED_TRACE(list);
      InsertRow(list, -1, "plain", PlainStarIcon);
      ASSERT_EQ(ImageOfRow(list, 0), 1);
      EXPECT_EQ(DrawnEntry(ImagesOf(list), 1), expected);
    }
    ReleaseWindow();
  }
}

// Whatever a stray file holds under the icon's name, the player reads no more than the limit,
// reads nothing outside the bytes it read, unpacks no more than the limit, and starts with the row left without an image.
TEST_F(RowIconsTest, BrokenOrLyingImageFilesGiveNoImage) {
  constexpr uint64_t limit = 64 << 20;
  const std::string star = ShippedBytes("star.ico");
  const std::string bitmap = BitmapFileBytes();
  constexpr size_t bitmapWidthAt = 18, bitmapHeightAt = 22;
  struct Case {
    const char* name;
    std::string bytes;
    uint64_t paddedTo;
    bool loads;
  };
  const Case cases[] = {
      {"the icon padded up to the limit", star, limit, true},
      {"the icon padded past the limit", star, limit + 1, false},
      {"an empty file", "", 0, false},
      {"only the bitmap mark", "BM", 0, false},
      {"the icon cut inside its image", star.substr(0, 600), 0, false},
      {"the icon cut inside its directory", star.substr(0, 15), 0, false},
      {"a directory of no entries", With(star, CountAt, WORD{0}), 0, false},
      {"a directory of more entries than the file holds", With(star, CountAt, WORD{0xFFFF}), 0, false},
      {"an entry's image starting past the end", With(star, EntryOffsetAt, DWORD{0xFFFFFF00}), 0, false},
      {"an entry's image running past the end", With(star, EntryBytesAt, DWORD{0xFFFFFFF0}), 0, false},
      {"an entry whose end wraps around",
       With(With(star, EntryOffsetAt, DWORD{0x80000000}), EntryBytesAt, DWORD{0x80000000}), 0, false},
      {"an entry's bitmap larger than the entry", With(star, ImageStart + 4, LONG{4096}), 0, false},
      {"an entry's bitmap without its mask", With(star, EntryBytesAt, DWORD{40 + 16 * 16 * 4}), 0, false},
      {"an entry's bitmap of an absurd height", With(star, ImageStart + 8, LONG{0x7FFFFFFF}), 0, false},
      {"a lying second entry beside a good one",
       With(With(star, CountAt, WORD{2}), EntryOffsetAt, DWORD{ImageStart + 16})
           .insert(ImageStart, With(star.substr(6, 16), 12, DWORD{0xFFFFFFF0})),
       0, true},
      {"a bitmap cut inside its pixels", bitmap.substr(0, bitmap.size() / 2), 0, false},
      {"a bitmap cut inside its header", bitmap.substr(0, 30), 0, false},
      {"a bitmap wider than its pixels", With(bitmap, bitmapWidthAt, LONG{100000}), 0, false},
      {"a bitmap of the lowest height there is", With(bitmap, bitmapHeightAt, LONG{INT32_MIN}), 0, false},
      {"a bitmap whose pixels start past the end", With(bitmap, 10, DWORD{0xFFFFFFF0}), 0, false},
      {"a bitmap whose pixels start inside its header", With(bitmap, 10, DWORD{20}), 0, false},
      {"a run-length coded bitmap of 65536 x 65536 pixels", RunLengthBitmapBytes(16, 65536), 0, false},
      {"a bitmap claiming a size of 4 GiB, its pixels whole", With(bitmap, 2, DWORD{0xFFFFFFFF}), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWithPlainStar(c.bytes, c.paddedTo);
    for (int list : Lists) {
      SCOPED_TRACE(list);
      InsertRow(list, -1, "plain", PlainStarIcon);
      InsertRow(list, -1, "loud", LoudStarIcon);
      EXPECT_EQ(ImageOfRow(list, 0), c.loads ? 1 : 0);
      EXPECT_EQ(ImageOfRow(list, 1), c.loads ? 2 : 1) << "the loud star stays";
      if (c.loads) {
        EXPECT_FALSE(EntryIsBlank(ImagesOf(list), 1));
      }
    }
    ReleaseWindow();
  }
}

// The directory decides which image is decoded: one that names a single 256 x 256 image 65535
// times costs one decode, and the window opens as fast as with any other icon.
TEST_F(RowIconsTest, AnImageNamedByEveryEntryIsDecodedOnce) {
  const std::string bytes = IconFileBytes({{256, 0x0000FF}}, 65535);
  auto start = std::chrono::steady_clock::now();
  OpenWithPlainStar(bytes);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 3.0) << "the icon held the window back";
  InsertRow(GenreListView, -1, "plain", PlainStarIcon);
  ASSERT_EQ(ImageOfRow(GenreListView, 0), 1);
  std::vector<COLORREF> drawn = DrawnEntry(ImagesOf(GenreListView), 1);
  EXPECT_EQ(drawn[drawn.size() / 2], RGB(0, 0, 255));
}

// The colour of an image list's entry in its middle.
COLORREF MiddleOfEntry(HIMAGELIST images, int entry) {
  std::vector<COLORREF> drawn = DrawnEntry(images, entry);
  return drawn[drawn.size() / 2];
}

// The small-icon size of each scale has its own image in the file; a row shows the one made for
// the scale of its display, and the one for the new scale once the window moves to another.
TEST_F(RowIconsTest, EachScaleShowsTheImageMadeForItsSize) {
  const std::vector<SquareImage> sizes = {{16, 0xFF0000}, {24, 0x00FF00}, {32, 0x0000FF}, {48, 0xFFFF00}};
  auto colourOfSide = [&sizes](int side) {
    for (const SquareImage& image : sizes) {
      if (image.side == side) return RGB(image.rgb >> 16, image.rgb >> 8 & 0xFF, image.rgb & 0xFF);
    }
    return COLORREF{CLR_INVALID};
  };
  OpenWithPlainStar(IconFileBytes(sizes));
  UINT dpi = DisplayDpi();
  for (int list : Lists) InsertRow(list, -1, "plain", PlainStarIcon);
  for (UINT scale : {dpi, 2 * dpi}) {
    SCOPED_TRACE(testing::Message() << scale << " dpi");
    if (scale != dpi) {
      // What the system sends the window when it is moved onto a display of that scale.
      RECT outer;
      GetWindowRect(MainWindowHandle(), &outer);
      SendMessageW(MainWindowHandle(), WM_DPICHANGED, MAKEWPARAM(scale, scale), reinterpret_cast<LPARAM>(&outer));
    }
    int side = MetricAtDpi(SM_CXSMICON, scale);
    ASSERT_NE(colourOfSide(side), CLR_INVALID) << "no image of " << side << " pixels in the file";
    for (int list : Lists) {
      SCOPED_TRACE(list);
      int width = 0, height = 0;
      ImageList_GetIconSize(ImagesOf(list), &width, &height);
      EXPECT_EQ(width, side);
      EXPECT_EQ(height, side);
      EXPECT_EQ(ImageList_GetImageCount(ImagesOf(list)), 2);
      EXPECT_TRUE(EntryIsBlank(ImagesOf(list), 0));
      EXPECT_EQ(MiddleOfEntry(ImagesOf(list), ImageOfRow(list, 0)), colourOfSide(side));
    }
  }
}

// The grid lines in the button-face colour: at the boundary below each row, on down past the
// last row at the same pitch to the list's bottom, and at the right edge of the column all the way
// down. Every boundary and the lowest pixels are looked at, where a list that draws its rows
// double-buffered keeps back what is drawn below them.
TEST_F(RowIconsTest, GridLinesFollowTheRowsDownToTheBottom) {
  OpenWith(IconFile::ShippedIcon, IconFile::ShippedIcon);
  for (int list : Lists) {
    SCOPED_TRACE(list);
    ShowList(list);
    AppendRows(list, {"a", "b"});
    HWND view = WidgetHandle(list);
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ProcessInput();
    RECT row{}, client{};
    row.left = LVIR_BOUNDS;
    SendMessageW(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    GetClientRect(view, &client);
    int pitch = row.bottom - row.top;
    ASSERT_GT(pitch, 0);
    ASSERT_GT(client.bottom - row.top, 10 * pitch) << "a list of two rows has room for many";
    HDC dc = GetDC(view);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int x = row.left + (row.right - row.left) * 4 / 7;  // inside the column, right of any text
    int boundaries = 0;
    for (int boundary = row.top + pitch - 1; boundary < client.bottom; boundary += pitch, ++boundaries) {
      EXPECT_EQ(GetPixel(dc, x, boundary), face) << "the boundary at y " << boundary << " of " << client.bottom;
      EXPECT_NE(GetPixel(dc, x, boundary - pitch / 2), face) << "a line through the row above y " << boundary;
    }
    EXPECT_GT(boundaries, 10);
    for (int y : {row.top + pitch / 2, (row.top + client.bottom) / 2, client.bottom - 2, client.bottom - 1}) {
      EXPECT_EQ(GetPixel(dc, row.right - 1, y), face) << "the column's right edge at y " << y;
    }
    ReleaseDC(view, dc);
  }
}

}  // namespace
