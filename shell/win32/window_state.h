#pragma once
// What the Win32 window layer keeps between calls: the window, its widgets and each list's
// image list. GUI thread only. OpenMainWindow and CreateWidgets fill it, ReleaseWindow empties
// it again.
#include <windows.h>
#include <commctrl.h>

#include <string>

struct ListViewParts {
  HWND view = nullptr;           // a child of the main window
  std::string columnTitle;       // Windows-1251; what RowText gives for row -1
  HIMAGELIST images = nullptr;   // ours, not the control's (LVS_SHAREIMAGELISTS); null until a row has an icon
  int imageEntries[2] = {-1, -1};  // each row icon's entry in images, -1 until it is added
};

struct WindowState {
  HWND mainWindow = nullptr;  // destroying it destroys every widget below; null while there is no window
  ListViewParts genreList;
  ListViewParts stationList;
  HWND toggleButton = nullptr;
  HWND volumeSlider = nullptr;
  SIZE minimumTrackSize{};  // outer sizes, from the client bounds and the frame of the window's style
  SIZE maximumTrackSize{};
  bool boundsSet = false;   // before SetWindowSizeBounds the system's own tracking sizes stand
};

WindowState& TheWindow();

// The list with that widget id, or null for an id that is not a list or a list not yet created.
ListViewParts* FindListView(int list);

// The list whose control is view, or null.
ListViewParts* ListViewOfHandle(HWND view);
