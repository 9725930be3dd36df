// The window layer's life: the common controls' start, the shared state, and the release at
// shutdown.
#include "shell/window.h"

#include "shell/win32/window_access.h"
#include "shell/win32/window_accessibility.h"
#include "shell/win32/window_row_icons.h"
#include "shell/win32/window_state.h"
#include "shell/window_events.h"
#include "shell/window_records.h"
#include "shell/window_widget_focus.h"

WindowState& TheWindow() {
  static WindowState state;
  return state;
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

HWND WidgetHandle(int widgetId) { return WidgetIn<HWND>(TheWindow(), widgetId); }

void ReleaseWindow() {
  ReleaseAccessibility();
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
  ForgetOwedFocus();
}
