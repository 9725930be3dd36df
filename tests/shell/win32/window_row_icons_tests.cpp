// The row icons: read from the working directory as icons or, starting with "BM", as bitmaps;
// each list's image list with its blank entry 0, each icon added once; the grid lines.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "shell/win32/window_access.h"
#include "tests/shell/win32/window_test_support.h"

namespace {

constexpr int Lists[] = {GenreListView, StationListView};

std::string DataFile(const char* name) { return std::string(EFIRATOR_DATA_DIR) + "/" + name; }

// A 16 x 16 bitmap file of one colour, 24 bits per pixel.
std::string BitmapFileBytes() {
  const int side = 16, rowBytes = side * 3, pixels = rowBytes * side;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + pixels;
  info.biSize = sizeof info;
  info.biWidth = side;
  info.biHeight = side;
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  for (int i = 0; i < side * side; ++i) bytes += std::string("\x20\x40\xC0", 3);
  return bytes;
}

void WriteFileBytes(const char* name, const std::string& bytes) {
  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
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

// Entry 0 drawn over a filled square leaves the square as it was.
bool EntryIsBlank(HIMAGELIST images, int entry) {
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
  bool blank = true;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) blank = blank && GetPixel(dc, x, y) == RGB(255, 0, 0);
  }
  SelectObject(dc, old);
  DeleteObject(red);
  DeleteObject(canvas);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return blank;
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

// The grid lines in the button-face colour: at the boundary below each row, on down past the
// last row at the same pitch, and at the right edge of the column.
TEST_F(RowIconsTest, GridLinesFollowTheRowsDownToTheBottom) {
  OpenWith(IconFile::ShippedIcon, IconFile::ShippedIcon);
  for (int list : Lists) {
    SCOPED_TRACE(list);
    ShowList(list);
    AppendRows(list, {"a", "b"});
    HWND view = WidgetHandle(list);
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ProcessInput();
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageA(view, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    int pitch = row.bottom - row.top;
    ASSERT_GT(pitch, 0);
    HDC dc = GetDC(view);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int x = 200;  // inside the column, right of any text
    for (int boundary = 1; boundary <= 5; ++boundary) {
      EXPECT_EQ(GetPixel(dc, x, row.top + boundary * pitch - 1), face) << "boundary " << boundary;
    }
    EXPECT_NE(GetPixel(dc, x, row.top + pitch / 2), face) << "no line through a row";
    EXPECT_EQ(GetPixel(dc, row.right - 1, row.top + 5 * pitch + pitch / 2), face) << "the column's right edge";
    ReleaseDC(view, dc);
  }
}

}  // namespace
