// The top-level window: its class and style, its placement, its size bounds, its close box,
// and the messages its widgets send it.
#include <windows.h>

#include "shell/cp1251.h"
#include "shell/win32/window_list_views.h"
#include "shell/win32/window_state.h"
#include "shell/window.h"
#include "shell/window_events.h"

namespace {

constexpr int ClientWidth = 400;
constexpr int ClientHeight = 500;
constexpr int MinimumClientHeight = 235;
constexpr int MaximumClientHeight = 730;
constexpr DWORD MainWindowStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
// The widgets take part in the dialog manager's Tab order.
constexpr DWORD MainWindowExStyle = WS_EX_CONTROLPARENT;
constexpr char MainWindowClass[] = "EfiratorMainWindow";
constexpr int WindowIconResource = 1;

SIZE OuterSize(HWND window, int clientWidth, int clientHeight) {
  RECT frame{0, 0, clientWidth, clientHeight};
  DWORD style = window != nullptr ? static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) : MainWindowStyle;
  DWORD exStyle = window != nullptr ? static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)) : MainWindowExStyle;
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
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
    // The close box, Alt+F4 and the system menu only ask; the window stays until the program
    // releases it at shutdown.
    case WM_CLOSE: QueueEvent(Event{CloseRequest, 0, 0}); return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (HandleListNotification(*reinterpret_cast<const NMHDR*>(lParam), result)) return result;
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
        QueueWidgetEvent(VolumeSlider, LOWORD(wParam) == TB_ENDTRACK ? SliderRelease : SliderStep);
        return 0;
      }
      break;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterMainWindowClass(HINSTANCE instance) {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = MainWindowProcedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(WindowIconResource), IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  windowClass.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(WindowIconResource), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW, as the "A" name
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  windowClass.lpszClassName = MainWindowClass;
  RegisterClassExA(&windowClass);
}

}  // namespace

void OpenMainWindow() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterMainWindowClass(instance);
  // The outer size (client and frame) is cut to the screen if it is larger, then centred on it.
  SIZE outer = OuterSize(nullptr, ClientWidth, ClientHeight);
  int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (outer.cx > screenWidth) outer.cx = screenWidth;
  if (outer.cy > screenHeight) outer.cy = screenHeight;
  HWND window = CreateWindowExA(MainWindowExStyle, MainWindowClass, Cp1251("Эфиратор").c_str(), MainWindowStyle,
                                (screenWidth - outer.cx) / 2, (screenHeight - outer.cy) / 2, outer.cx, outer.cy,
                                nullptr, nullptr, instance, nullptr);
  TheWindow().mainWindow = window;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
}

void SetWindowSizeBounds() {
  WindowState& state = TheWindow();
  if (state.mainWindow == nullptr) return;
  // The frame is the one the window's style has now.
  state.minimumTrackSize = OuterSize(state.mainWindow, ClientWidth, MinimumClientHeight);
  state.maximumTrackSize = OuterSize(state.mainWindow, ClientWidth, MaximumClientHeight);
  state.boundsSet = true;
}

void SetTitle(const std::string& text) {
  HWND window = TheWindow().mainWindow;
  if (window != nullptr) SetWindowTextA(window, text.c_str());
}

uintptr_t MainWindowSystemHandle() { return reinterpret_cast<uintptr_t>(TheWindow().mainWindow); }
