#pragma once
// What the Win32 window layer keeps between calls: the window, its widgets, each list's rows and
// image list, and the display scale the layout is made for. GUI thread only. OpenMainWindow and
// CreateWidgets fill it, ReleaseWindow empties it again.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

// A list view's record for the list contract (window_list_rows.h).
struct ListViewParts {
  HWND view = nullptr;                // a child of the main window
  std::vector<std::string> rowTexts;  // Windows-1251, one per row in the control's order, held here only
  HIMAGELIST images = nullptr;        // ours, not the control's (LVS_SHAREIMAGELISTS); null until a row has an icon
  int imageEntries[2] = {-1, -1};     // each row icon's entry in images, -1 until it is added
  int activeRow = -1;     // the row given LoudStarIcon last, -1 for none
  int annotatedRow = -1;  // the row assistive technology is told is the active one, -1 for none
};

struct WindowState {
  HWND mainWindow = nullptr;  // destroying it destroys every widget below; null while there is no window
  ListViewParts genreList;
  ListViewParts stationList;
  HWND toggleButton = nullptr;
  HWND volumeSlider = nullptr;
  HWND focusToRestore = nullptr;  // the widget that gets the focus when the window is active again
  UINT dpi = 96;             // the scale the window and its widgets are laid out for
  HFONT scaledFont = nullptr;  // ours, for a scale other than the system's; null: the stock font serves
  SIZE minimumTrackSize{};     // outer sizes, from the client bounds and the frame of the window's style
  SIZE maximumTrackSize{};
  bool boundsSet = false;  // before SetWindowSizeBounds the system's own tracking sizes stand
  unsigned sliderScrolls = 0;  // scroll notifications from the slider so far
  int wheelRemainder = 0;      // of a wheel turned by less than a notch over the slider
  // A close request that waits for the input made before it to be handled first.
  bool closeHeld = false;
  DWORD closeTime = 0;  // message time: input stamped up to it comes first
  bool closeKeyPressed = false;  // Alt+F4 was the last input dispatched, made at closeKeyTime
  DWORD closeKeyTime = 0;
};

WindowState& TheWindow();
