#include "shell/win32/window_slider.h"

#include <commctrl.h>

#include <cstdlib>

#include "shell/win32/window_state.h"
#include "shell/win32/window_text.h"
#include "shell/window.h"
#include "shell/window_layout.h"

namespace {

// Where the system's own trackbar moves itself on the mouse wheel, it notifies its parent as it
// does for a key. Wine's does neither, so a wheel step that the trackbar leaves unnotified is
// taken here as the arrow keys take it: a notch forward a line up (towards the left end), a notch
// back a line down, each with the notification that ends it, even at an end of the range.
void TakeWheelSteps(HWND slider, int delta) {
  WindowState& window = TheWindow();
  window.wheelRemainder += delta;
  while (std::abs(window.wheelRemainder) >= WHEEL_DELTA) {
    bool forward = window.wheelRemainder > 0;
    window.wheelRemainder -= forward ? WHEEL_DELTA : -WHEEL_DELTA;
    auto line = static_cast<LONG>(SendMessageW(slider, TBM_GETLINESIZE, 0, 0));
    auto position = static_cast<LONG>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    SendMessageW(slider, TBM_SETPOS, TRUE, forward ? position - line : position + line);
    HWND parent = GetParent(slider);
    auto source = reinterpret_cast<LPARAM>(slider);
    SendMessageW(parent, WM_HSCROLL, MAKEWPARAM(forward ? TB_LINEUP : TB_LINEDOWN, 0), source);
    SendMessageW(parent, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), source);
  }
}

LRESULT CALLBACK SliderProcedure(HWND slider, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(slider, SliderProcedure, 0);
  if (message != WM_MOUSEWHEEL) return DefSubclassProc(slider, message, wParam, lParam);
  unsigned scrollsBefore = TheWindow().sliderScrolls;
  LRESULT result = DefSubclassProc(slider, message, wParam, lParam);
  if (TheWindow().sliderScrolls != scrollsBefore) return result;
  TakeWheelSteps(slider, GET_WHEEL_DELTA_WPARAM(wParam));
  return 0;
}

}  // namespace

HWND CreateVolumeSlider(HWND parent) {
  constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM;
  // The window text names the slider for assistive technology; a trackbar shows none.
  HWND slider = CreateWindowExW(0, TRACKBAR_CLASSW, ShownText(WidgetName(VolumeSlider)).c_str(), style, 0, 0, 0, 0,
                                parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(VolumeSlider)),
                                GetModuleHandleW(nullptr), nullptr);
  SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(SliderLowest, SliderHighest));
  SendMessageW(slider, TBM_SETTICFREQ, 1, 0);
  SendMessageW(slider, TBM_SETPOS, TRUE, 0);
  SetWindowSubclass(slider, SliderProcedure, 0, 0);
  return slider;
}

void NoteSliderScroll() { ++TheWindow().sliderScrolls; }

int SliderPosition() {
  HWND slider = TheWindow().volumeSlider;
  return slider != nullptr ? static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0)) : 0;
}

// A position set by the program sends no scroll notification, so it raises no event.
void SetSliderPosition(int position) {
  HWND slider = TheWindow().volumeSlider;
  if (slider != nullptr) SendMessageW(slider, TBM_SETPOS, TRUE, position);
}
