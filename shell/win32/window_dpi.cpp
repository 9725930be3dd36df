#include "shell/win32/window_dpi.h"

namespace {

// The user32 call of that name, or null on a Windows without it.
template <typename Function>
Function* NewerUserCall(const char* name) {
  FARPROC call = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  // Through the one function pointer type that converts to any other without a warning.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(call));
}

}  // namespace

UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : DefaultDpi;
}

UINT WindowDpi(HWND window) {
  static auto* forWindow = NewerUserCall<UINT WINAPI(HWND)>("GetDpiForWindow");
  UINT dpi = forWindow != nullptr && window != nullptr ? forWindow(window) : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

int SystemMetricForDpi(int index, UINT dpi) {
  static auto* forDpi = NewerUserCall<int WINAPI(int, UINT)>("GetSystemMetricsForDpi");
  if (forDpi != nullptr) return forDpi(index, dpi);
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

SIZE OuterSizeForDpi(SIZE client, DWORD style, DWORD exStyle, UINT dpi) {
  static auto* forDpi = NewerUserCall<BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, client.cx, client.cy};
  // Without the call the frame is the system's own, which is what such a Windows draws.
  if (forDpi == nullptr || !forDpi(&frame, style, FALSE, exStyle, dpi)) {
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  }
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}
