// The top-level window: its class and style, its placement and size bounds at the display's
// scale, its close box, and the messages its widgets send it.
#include <windows.h>

#include <algorithm>

#include "shell/cp1251.h"
#include "shell/win32/window_close_request.h"
#include "shell/win32/window_dpi.h"
#include "shell/win32/window_list_views.h"
#include "shell/win32/window_slider.h"
#include "shell/win32/window_state.h"
#include "shell/win32/window_text.h"
#include "shell/window_widget_creation.h"
#include "shell/window.h"
#include "shell/window_events.h"
#include "shell/window_layout.h"

namespace {

constexpr DWORD MainWindowStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
// The widgets take part in the dialog manager's Tab order.
constexpr DWORD MainWindowExStyle = WS_EX_CONTROLPARENT;
constexpr wchar_t MainWindowClass[] = L"EfiratorMainWindow";
constexpr int WindowIconResource = 1;

// The outer size for a client size at 100 %, at the scale given, with the frame that the
// window's style has now.
SIZE OuterSize(HWND window, int clientWidth, int clientHeight, UINT dpi) {
  auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  return OuterSizeForDpi(SIZE{Scaled(clientWidth, dpi), Scaled(clientHeight, dpi)}, style, exStyle, dpi);
}

// The outer size at the new scale: the width as laid out, the height as the user left it,
// scaled and kept within the bounds.
SIZE OuterSizeAtNewScale(HWND window, UINT newDpi) {
  WindowState& state = TheWindow();
  RECT client;
  GetClientRect(window, &client);
  int height = MulDiv(client.bottom, DefaultDpi, static_cast<int>(state.dpi));
  height = std::clamp(height, MinimumClientHeight, MaximumClientHeight);
  return OuterSize(window, ClientWidth, height, newDpi);
}

void SetTrackSizes(HWND window) {
  WindowState& state = TheWindow();
  state.minimumTrackSize = OuterSize(window, ClientWidth, MinimumClientHeight, state.dpi);
  state.maximumTrackSize = OuterSize(window, ClientWidth, MaximumClientHeight, state.dpi);
}

// Moved onto a display of another scale: everything is laid out again for it, at the place the
// system suggests.
void FollowNewScale(HWND window, UINT dpi, const RECT& suggested) {
  WindowState& state = TheWindow();
  SIZE outer = OuterSizeAtNewScale(window, dpi);
  state.dpi = dpi;
  if (state.boundsSet) SetTrackSizes(window);
  SetWindowPos(window, nullptr, suggested.left, suggested.top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOutWidgets();
}

// The widget the focus goes to when the window gets it: the one that had it, while it is shown,
// else the visible list; null before the widgets are made.
HWND WidgetToFocus(const WindowState& state) {
  auto shown = [](HWND widget) { return widget != nullptr && (GetWindowLongW(widget, GWL_STYLE) & WS_VISIBLE) != 0; };
  if (shown(state.focusToRestore)) return state.focusToRestore;
  for (HWND list : {state.genreList.view, state.stationList.view}) {
    if (shown(list)) return list;
  }
  return nullptr;
}

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState& state = TheWindow();
  switch (message) {
    case WM_GETMINMAXINFO:
      if (state.boundsSet) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{state.minimumTrackSize.cx, state.minimumTrackSize.cy};
        info->ptMaxTrackSize = POINT{state.maximumTrackSize.cx, state.maximumTrackSize.cy};
        return 0;
      }
      break;
    case WM_GETDPISCALEDSIZE:
      *reinterpret_cast<SIZE*>(lParam) = OuterSizeAtNewScale(window, LOWORD(wParam));
      return TRUE;
    case WM_DPICHANGED: FollowNewScale(window, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    // The window is no dialog, so it keeps the focused widget itself while another window is
    // active, and hands the focus back to it, or to the visible list, once it is active again.
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) state.focusToRestore = focus;
      }
      break;
    case WM_SETFOCUS: {
      HWND widget = WidgetToFocus(state);
      if (widget == nullptr) break;
      SetFocus(widget);
      return 0;
    }
    // The close box, Alt+F4 and the system menu only ask; the window stays until the program
    // releases it at shutdown.
    case WM_CLOSE: RequestClose(); return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (HandleListNotification(*reinterpret_cast<NMHDR*>(lParam), result)) return result;
      break;
    }
    case WM_COMMAND:
      if (lParam != 0 && reinterpret_cast<HWND>(lParam) == state.toggleButton && HIWORD(wParam) == BN_CLICKED) {
        QueueWidgetEvent(ViewToggleButton, ButtonClicked);
        return 0;
      }
      break;
    case WM_HSCROLL:
      if (lParam != 0 && reinterpret_cast<HWND>(lParam) == state.volumeSlider) {
        NoteSliderScroll();
        QueueWidgetEvent(VolumeSlider, LOWORD(wParam) == TB_ENDTRACK ? SliderRelease : SliderStep);
        return 0;
      }
      break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterMainWindowClass(HINSTANCE instance) {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = MainWindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(WindowIconResource), IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(WindowIconResource), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = MainWindowClass;
  RegisterClassExW(&windowClass);
}

}  // namespace

void OpenMainWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterMainWindowClass(instance);
  // Made first, so that it is on a display whose scale it can tell, then sized at that scale:
  // the outer size (client and frame) is cut to the screen if it is larger, then centred on it.
  HWND window = CreateWindowExW(MainWindowExStyle, MainWindowClass, ShownText(Cp1251(MainWindowTitle)).c_str(),
                                MainWindowStyle, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  WindowState& state = TheWindow();
  state.mainWindow = window;
  state.dpi = WindowDpi(window);
  SIZE outer = OuterSize(window, ClientWidth, ClientHeight, state.dpi);
  WidgetPlace place =
      CentredOnScreen(outer.cx, outer.cy, {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  SetWindowPos(window, nullptr, place.x, place.y, place.width, place.height, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
}

void SetWindowSizeBounds() {
  WindowState& state = TheWindow();
  if (state.mainWindow == nullptr) return;
  // The frame is the one the window's style has now.
  SetTrackSizes(state.mainWindow);
  state.boundsSet = true;
}

void SetTitle(const std::string& text) {
  HWND window = TheWindow().mainWindow;
  if (window != nullptr) SetWindowTextW(window, ShownText(text).c_str());
}

uintptr_t MainWindowSystemHandle() { return reinterpret_cast<uintptr_t>(TheWindow().mainWindow); }
