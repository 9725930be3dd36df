#include "shell/win32/window_slider.h"

#include <commctrl.h>

#include "shell/win32/window_state.h"
#include "shell/window.h"

HWND CreateVolumeSlider(HWND parent) {
  constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM;
  HWND slider = CreateWindowExW(0, TRACKBAR_CLASSW, L"", style, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(VolumeSlider)), GetModuleHandleW(nullptr),
                                nullptr);
  SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  SendMessageW(slider, TBM_SETTICFREQ, 1, 0);
  SendMessageW(slider, TBM_SETPOS, TRUE, 0);
  return slider;
}

int SliderPosition() {
  HWND slider = TheWindow().volumeSlider;
  return slider != nullptr ? static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0)) : 0;
}

// A position set by the program sends no scroll notification, so it raises no event.
void SetSliderPosition(int position) {
  HWND slider = TheWindow().volumeSlider;
  if (slider != nullptr) SendMessageW(slider, TBM_SETPOS, TRUE, position);
}
