// The window layer's life: the common controls' start, the shared state, and the release at
// shutdown.
#include "shell/window.h"

#include "shell/win32/window_access.h"
#include "shell/win32/window_row_icons.h"
#include "shell/win32/window_state.h"
#include "shell/window_events.h"

WindowState& TheWindow() {
  static WindowState state;
  return state;
}

ListViewParts* FindListView(int list) {
  WindowState& window = TheWindow();
  ListViewParts* parts = list == GenreListView     ? &window.genreList
                         : list == StationListView ? &window.stationList
                                                   : nullptr;
  return parts != nullptr && parts->view != nullptr ? parts : nullptr;
}

void StartWindowSystem() {
  static bool started = false;
  if (started) return;
  started = true;
  INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                               ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
}

HWND MainWindowHandle() { return TheWindow().mainWindow; }

HWND WidgetHandle(int widgetId) {
  WindowState& window = TheWindow();
  switch (widgetId) {
    case GenreListView: return window.genreList.view;
    case StationListView: return window.stationList.view;
    case ViewToggleButton: return window.toggleButton;
    case VolumeSlider: return window.volumeSlider;
    default: return nullptr;
  }
}

void ReleaseWindow() {
  WindowState& window = TheWindow();
  if (window.mainWindow != nullptr) DestroyWindow(window.mainWindow);  // and with it the four widgets
  // The lists only borrow their image lists and their font.
  for (ListViewParts* parts : {&window.genreList, &window.stationList}) {
    if (parts->images != nullptr) ImageList_Destroy(parts->images);
  }
  if (window.scaledFont != nullptr) DeleteObject(window.scaledFont);
  window = WindowState{};
  ReleaseRowIcons();
  DropPendingEvents();
}
