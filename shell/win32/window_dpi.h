#pragma once
// The display's scale. The calls that give it per window and per DPI came with Windows 10
// (1607); they are looked up when the program runs, so that it still starts on Windows 7 and 8,
// where one scale holds for the whole system and these fall back to it.
#include <windows.h>

// The scale at 100 %, which the layout's sizes are given for.
constexpr UINT DefaultDpi = 96;

// A size at 100 % as it is at dpi.
inline int Scaled(int size, UINT dpi) { return MulDiv(size, static_cast<int>(dpi), DefaultDpi); }

// The scale the system was started with, in dots per inch (96 at 100 %).
UINT SystemDpi();

// The scale of the display the window is on.
UINT WindowDpi(HWND window);

// GetSystemMetrics for a display of that scale.
int SystemMetricForDpi(int index, UINT dpi);

// The window's outer size for that client size: the frame that the styles have at that scale
// added.
SIZE OuterSizeForDpi(SIZE client, DWORD style, DWORD exStyle, UINT dpi);
