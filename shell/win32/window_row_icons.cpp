#include "shell/win32/window_row_icons.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "shell/row_icon_file.h"
#include "shell/win32/window_image_bytes.h"

namespace {

// An icon file gives an icon; a file that starts with "BM" gives a bitmap.
struct RowImage {
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
};

RowImage& RowImageOf(ImageId image) {
  static RowImage images[2];
  return images[image];
}

bool IsLoaded(const RowImage& image) { return image.icon != nullptr || image.bitmap != nullptr; }

void FreeRowImage(RowImage& image) {
  if (image.icon != nullptr) DestroyIcon(image.icon);
  if (image.bitmap != nullptr) DeleteObject(image.bitmap);
  image = RowImage{};
}

RowImage LoadRowImage(const char* fileName) {
  std::string bytes = ReadRowIconFile(fileName);
  RowImage image;
  if (bytes.starts_with("BM")) {
    image.bitmap = BitmapFromFileBytes(bytes);
  } else {
    image.icon = IconFromFileBytes(bytes);
  }
  return image;
}

// The blank entry 0: colour and alpha all zero, the mask all set.
void AddBlankEntry(HIMAGELIST images, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mask);
  PatBlt(dc, 0, 0, width, height, WHITENESS);
  SelectObject(dc, old);
  DeleteDC(dc);
  ImageList_Add(images, colour, mask);
  DeleteObject(colour);
  DeleteObject(mask);
}

// A bitmap is added at the image list's size: one of any other width would be cut into
// several entries.
int AddBitmap(HIMAGELIST images, HBITMAP bitmap, int width, int height) {
  HBITMAP sized = static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, width, height, LR_CREATEDIBSECTION));
  if (sized == nullptr) return -1;
  int entry = ImageList_Add(images, sized, nullptr);
  DeleteObject(sized);
  return entry;
}

}  // namespace

void LoadRowIcons() {
  FreeRowImage(RowImageOf(PlainStarIcon));
  FreeRowImage(RowImageOf(LoudStarIcon));
  RowImageOf(PlainStarIcon) = LoadRowImage("star.ico");
  RowImageOf(LoudStarIcon) = LoadRowImage("star_loud.ico");
}

int RowImageEntry(ListViewParts& list, ImageId image) {
  if (image != PlainStarIcon && image != LoudStarIcon) return -1;
  const RowImage& loaded = RowImageOf(image);
  if (!IsLoaded(loaded)) return -1;
  if (list.imageEntries[image] >= 0) return list.imageEntries[image];
  int width = GetSystemMetrics(SM_CXSMICON);
  int height = GetSystemMetrics(SM_CYSMICON);
  if (list.images == nullptr) {
    list.images = ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 3, 1);
    if (list.images == nullptr) return -1;
    AddBlankEntry(list.images, width, height);
    SendMessageA(list.view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list.images));
  }
  int entry = loaded.icon != nullptr ? ImageList_AddIcon(list.images, loaded.icon)
                                     : AddBitmap(list.images, loaded.bitmap, width, height);
  list.imageEntries[image] = entry;
  return entry;
}

void ClearRowImages(ListViewParts& list) {
  if (list.images != nullptr) ImageList_SetImageCount(list.images, 1);
  list.imageEntries[PlainStarIcon] = -1;
  list.imageEntries[LoudStarIcon] = -1;
}

void ReleaseRowIcons() {
  FreeRowImage(RowImageOf(PlainStarIcon));
  FreeRowImage(RowImageOf(LoudStarIcon));
}
