#pragma once
// Row images built from the bytes of a whole file in memory. Every offset, count and size the
// bytes give is checked against their length before anything is read by it, so a cut, lying
// or garbled file gives no image instead of a read past the end.
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "shell/row_icon_file.h"

// No image unpacks to more than RowIconFileLimit either, so memory stays bounded.

// The image of an icon file that the system picks for an icon of width x height, in the
// screen's colours, at that size; only that image is decoded. Null when no entry is whole: each
// must lie inside the file and hold a bitmap with its mask, or a PNG image of at most
// RowIconFileLimit bytes of pixels.
HICON IconFromFileBytes(std::string_view bytes, int width, int height);

// A bitmap file ("BM") as a DIB section of its own size and depth. Null when its header is
// none the layer draws, its pixels do not lie whole inside the file, or run-length coded ones
// would unpack to more than RowIconFileLimit; the size the file header states for itself is
// not relied on.
HBITMAP BitmapFromFileBytes(std::string_view bytes);
