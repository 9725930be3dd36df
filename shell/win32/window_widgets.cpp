// The four widgets of the window as Win32 controls, and their layout at the window's scale.
#include <windows.h>
#include <commctrl.h>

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
#include "shell/window_widget_creation.h"
#include "shell/window_widget_focus.h"

namespace {

HWND CreateButton(HWND parent) {
  return CreateWindowExW(0, WC_BUTTONW, ShownText(WidgetName(ViewToggleButton)).c_str(),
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
  for (const WindowWidget& widget : WindowWidgets) {
    SendMessageW(WidgetHandle(widget.id), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (window.scaledFont != nullptr) DeleteObject(window.scaledFont);
  window.scaledFont = font != GetStockObject(DEFAULT_GUI_FONT) ? font : nullptr;
}

}  // namespace

// The button's caption names it; the others get their labels right before them.
void CreateWidget(const WindowWidget& widget) {
  WindowState& window = TheWindow();
  HWND parent = window.mainWindow;
  if (parent == nullptr) return;
  if (widget.id != ViewToggleButton) CreateNameLabel(parent, widget.id);
  switch (widget.id) {
    case GenreListView: window.genreList.view = CreateGenreListView(parent); break;
    case StationListView: window.stationList.view = CreateStationListView(parent); break;
    case ViewToggleButton: window.toggleButton = CreateButton(parent); break;
    case VolumeSlider: window.volumeSlider = CreateVolumeSlider(parent); break;
  }
}

void LayOutWidgets() {
  WindowState& window = TheWindow();
  if (window.volumeSlider == nullptr) return;
  UseFontForScale(window);
  for (const WindowWidget& widget : WindowWidgets) Place(WidgetHandle(widget.id), widget.place, window.dpi);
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
