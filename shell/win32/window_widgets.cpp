// The four widgets of the window, created in the order of their ids, which is also the order
// in which Tab moves the focus through them, and laid out at the window's scale.
#include "shell/win32/window_widgets.h"

#include <windows.h>
#include <commctrl.h>

#include "shell/cp1251.h"
#include "shell/win32/window_access.h"
#include "shell/win32/window_accessibility.h"
#include "shell/win32/window_dpi.h"
#include "shell/win32/window_list_views.h"
#include "shell/win32/window_row_icons.h"
#include "shell/win32/window_slider.h"
#include "shell/win32/window_state.h"
#include "shell/win32/window_text.h"
#include "shell/window.h"
#include "shell/window_layout.h"
#include "shell/window_widget_focus.h"

namespace {

HWND CreateButton(HWND parent) {
  return CreateWindowExW(0, WC_BUTTONW, ShownText(Cp1251(ButtonCaption)).c_str(),
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(ViewToggleButton)), GetModuleHandleW(nullptr),
                         nullptr);
}

void Place(HWND widget, WidgetPlace place, UINT dpi) {
  MoveWindow(widget, Scaled(place.x, dpi), Scaled(place.y, dpi), Scaled(place.width, dpi), Scaled(place.height, dpi),
             TRUE);
}

// The system's default GUI font is made for the system's scale; at another one the widgets get
// the same font at that scale's height.
HFONT FontForScale(UINT dpi) {
  auto* stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  UINT systemDpi = SystemDpi();
  if (dpi == systemDpi) return stock;
  LOGFONTW font{};
  GetObjectW(stock, sizeof font, &font);
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi));
  return CreateFontIndirectW(&font);
}

void UseFontForScale(WindowState& window) {
  HFONT font = FontForScale(window.dpi);
  for (HWND widget : {window.genreList.view, window.stationList.view, window.toggleButton, window.volumeSlider}) {
    SendMessageW(widget, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (window.scaledFont != nullptr) DeleteObject(window.scaledFont);
  window.scaledFont = font != GetStockObject(DEFAULT_GUI_FONT) ? font : nullptr;
}

}  // namespace

// The button's caption names it; the others get their labels right before them.
void CreateWidgets() {
  WindowState& window = TheWindow();
  if (window.mainWindow == nullptr) return;
  CreateNameLabel(window.mainWindow, GenreListView);
  window.genreList.view = CreateGenreListView(window.mainWindow);
  CreateNameLabel(window.mainWindow, StationListView);
  window.stationList.view = CreateStationListView(window.mainWindow);
  window.toggleButton = CreateButton(window.mainWindow);
  CreateNameLabel(window.mainWindow, VolumeSlider);
  window.volumeSlider = CreateVolumeSlider(window.mainWindow);
  LayOutWidgets();
}

void LayOutWidgets() {
  WindowState& window = TheWindow();
  if (window.volumeSlider == nullptr) return;
  UseFontForScale(window);
  Place(window.genreList.view, ListPlace, window.dpi);
  Place(window.stationList.view, ListPlace, window.dpi);
  Place(window.toggleButton, ButtonPlace, window.dpi);
  Place(window.volumeSlider, SliderPlace, window.dpi);
  for (ListViewParts* list : {&window.genreList, &window.stationList}) {
    FitRowImagesToScale(*list);
    KeepColumnWidth(list->view);
  }
}

// The system leaves the focus on a control it hides; it goes on as Tab would take it.
void ShowWidget(int widgetId, bool shown) {
  HWND widget = WidgetHandle(widgetId);
  if (widget == nullptr) return;
  if (!shown && GetFocus() == widget) {
    HWND next = GetNextDlgTabItem(TheWindow().mainWindow, widget, FALSE);
    if (next != nullptr && next != widget) SetFocus(next);
  }
  ShowWindow(widget, shown ? SW_SHOW : SW_HIDE);
}

bool WidgetShown(int widgetId) {
  HWND widget = WidgetHandle(widgetId);
  return widget != nullptr && (GetWindowLongW(widget, GWL_STYLE) & WS_VISIBLE) != 0;
}

// While another window is active the focus is on none of ours; the one to restore holds it then.
bool WidgetHoldsFocus(int widgetId) {
  HWND widget = WidgetHandle(widgetId);
  if (widget == nullptr) return false;
  HWND focus = GetFocus();
  bool ours = focus != nullptr && IsChild(TheWindow().mainWindow, focus);
  return focus == widget || (!ours && TheWindow().focusToRestore == widget);
}

void GiveWidgetFocus(int widgetId) {
  HWND widget = WidgetHandle(widgetId);
  if (widget == nullptr) return;
  TheWindow().focusToRestore = widget;
  if (GetActiveWindow() == TheWindow().mainWindow) SetFocus(widget);
}
