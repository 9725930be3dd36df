// The four widgets of the window, created in the order of their ids, which is also the order
// in which Tab moves the focus through them; the slider's and the button's own operations.
#include <windows.h>
#include <commctrl.h>

#include "shell/cp1251.h"
#include "shell/win32/window_access.h"
#include "shell/win32/window_list_views.h"
#include "shell/win32/window_state.h"
#include "shell/window.h"

namespace {

HWND CreateChild(HWND parent, int widgetId, const char* windowClass, const char* text, DWORD style, int x, int y,
                 int width, int height) {
  HWND child = CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, width, height,
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(widgetId)),
                               GetModuleHandleA(nullptr), nullptr);
  SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return child;
}

HWND CreateVolumeSlider(HWND parent) {
  HWND slider = CreateChild(parent, VolumeSlider, TRACKBAR_CLASSA, "", TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM, 170, 5, 220, 20);
  SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  SendMessageA(slider, TBM_SETTICFREQ, 1, 0);
  SendMessageA(slider, TBM_SETPOS, TRUE, 0);
  return slider;
}

}  // namespace

void CreateWidgets() {
  WindowState& window = TheWindow();
  if (window.mainWindow == nullptr) return;
  std::string genreTitle = Cp1251("Список стилей станций");
  window.genreList.columnTitle = genreTitle;
  window.genreList.view = CreateGenreListView(window.mainWindow, genreTitle);
  std::string stationTitle = Cp1251("Список станций...");
  window.stationList.columnTitle = stationTitle;
  window.stationList.view = CreateStationListView(window.mainWindow, stationTitle);
  window.toggleButton = CreateChild(window.mainWindow, ViewToggleButton, "BUTTON", Cp1251("Стили").c_str(), BS_PUSHBUTTON, 10, 5, 70, 20);
  window.volumeSlider = CreateVolumeSlider(window.mainWindow);
}

void SetWidgetHidden(int widgetId, int hidden) {
  HWND widget = WidgetHandle(widgetId);
  if (widget != nullptr) ShowWindow(widget, hidden != 0 ? SW_HIDE : SW_SHOW);
}

int SliderPosition() {
  HWND slider = TheWindow().volumeSlider;
  return slider != nullptr ? static_cast<int>(SendMessageA(slider, TBM_GETPOS, 0, 0)) : 0;
}

// A position set by the program sends no scroll notification, so it raises no event.
void SetSliderPosition(int position) {
  HWND slider = TheWindow().volumeSlider;
  if (slider != nullptr) SendMessageA(slider, TBM_SETPOS, TRUE, position);
}
