#include "shell/win32/window_row_icons.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "shell/row_icon_file.h"
#include "shell/win32/window_dpi.h"
#include "shell/win32/window_image_bytes.h"

namespace {

// An icon file gives an icon; a file that starts with "BM" gives a bitmap. An icon file's bytes
// are kept, so that each scale gets the image the file holds for its size.
struct RowImage {
  std::string iconFile;
  HICON icon = nullptr;  // decoded at iconSide
  int iconSide = 0;
  HBITMAP bitmap = nullptr;  // at its own size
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

int SmallIconSide(UINT dpi) { return SystemMetricForDpi(SM_CXSMICON, dpi); }

// The icon at side x side, decoded again when the last one had another size.
HICON IconOfSide(RowImage& image, int side) {
  if (image.icon != nullptr && image.iconSide == side) return image.icon;
  HICON icon = IconFromFileBytes(image.iconFile, side, side);
  if (icon == nullptr) return nullptr;
  if (image.icon != nullptr) DestroyIcon(image.icon);
  image.icon = icon;
  image.iconSide = side;
  return icon;
}

// Read before any window exists, so at the system's scale.
RowImage LoadRowImage(const char* fileName) {
  RowImage image;
  std::string bytes = ReadRowIconFile(fileName);
  if (bytes.starts_with("BM")) {
    image.bitmap = BitmapFromFileBytes(bytes);
  } else {
    image.iconFile = std::move(bytes);
    if (IconOfSide(image, SmallIconSide(SystemDpi())) == nullptr) image.iconFile.clear();
  }
  return image;
}

// The blank entry 0: colour and alpha all zero, the mask all set.
void AddBlankEntry(HIMAGELIST images, int side) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = side;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HBITMAP mask = CreateBitmap(side, side, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mask);
  PatBlt(dc, 0, 0, side, side, WHITENESS);
  SelectObject(dc, old);
  DeleteDC(dc);
  ImageList_Add(images, colour, mask);
  DeleteObject(colour);
  DeleteObject(mask);
}

// A bitmap is added at the image list's size: one of any other width would be cut into
// several entries.
int AddBitmap(HIMAGELIST images, HBITMAP bitmap, int side) {
  HBITMAP sized = static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, side, side, LR_CREATEDIBSECTION));
  if (sized == nullptr) return -1;
  int entry = ImageList_Add(images, sized, nullptr);
  DeleteObject(sized);
  return entry;
}

int AddRowImage(HIMAGELIST images, RowImage& image, int side) {
  if (image.bitmap != nullptr) return AddBitmap(images, image.bitmap, side);
  HICON icon = IconOfSide(image, side);
  return icon != nullptr ? ImageList_AddIcon(images, icon) : -1;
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
  RowImage& loaded = RowImageOf(image);
  if (!IsLoaded(loaded)) return -1;
  if (list.imageEntries[image] >= 0) return list.imageEntries[image];
  int side = SmallIconSide(TheWindow().dpi);
  if (list.images == nullptr) {
    list.images = ImageList_Create(side, side, ILC_COLOR32 | ILC_MASK, 3, 1);
    if (list.images == nullptr) return -1;
    AddBlankEntry(list.images, side);
    SendMessageW(list.view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list.images));
  }
  list.imageEntries[image] = AddRowImage(list.images, loaded, side);
  return list.imageEntries[image];
}

void ClearRowImages(ListViewParts& list) {
  if (list.images != nullptr) ImageList_SetImageCount(list.images, 1);
  list.imageEntries[PlainStarIcon] = -1;
  list.imageEntries[LoudStarIcon] = -1;
}

void FitRowImagesToScale(ListViewParts& list) {
  int side = SmallIconSide(TheWindow().dpi);
  int width = 0, height = 0;
  if (list.images == nullptr) return;
  if (ImageList_GetIconSize(list.images, &width, &height) && width == side && height == side) return;
  // A new size empties the image list; the images come back in the order of their entries.
  ImageList_SetIconSize(list.images, side, side);
  AddBlankEntry(list.images, side);
  for (int entry = 1; entry <= 2; ++entry) {
    for (ImageId image : {PlainStarIcon, LoudStarIcon}) {
      if (list.imageEntries[image] != entry) continue;
      list.imageEntries[image] = AddRowImage(list.images, RowImageOf(image), side);
    }
  }
  // Set again, so that the list measures its rows for the new size.
  SendMessageW(list.view, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list.images));
}

void ReleaseRowIcons() {
  FreeRowImage(RowImageOf(PlainStarIcon));
  FreeRowImage(RowImageOf(LoudStarIcon));
}
