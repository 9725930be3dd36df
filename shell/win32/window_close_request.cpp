#include "shell/win32/window_close_request.h"

#include "shell/win32/window_state.h"
#include "shell/window_events.h"

namespace {

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

bool StampedNoLaterThan(DWORD stamp, DWORD time) { return static_cast<LONG>(stamp - time) <= 0; }

// Whether the next input in the thread's queue was made no later than time.
bool InputWaitsFrom(DWORD time) {
  MSG next;
  return PeekMessageW(&next, nullptr, 0, 0, PM_NOREMOVE | PM_QS_INPUT) && StampedNoLaterThan(next.time, time);
}

}  // namespace

void RequestClose() {
  WindowState& window = TheWindow();
  DWORD time = window.closeKeyPressed ? window.closeKeyTime : static_cast<DWORD>(GetMessageTime());
  window.closeKeyPressed = false;
  if (window.closeHeld) return;
  if (!InputWaitsFrom(time)) {
    QueueEvent(Event{CloseRequest, 0, 0});
    return;
  }
  window.closeHeld = true;
  window.closeTime = time;
}

// The posted close is taken before any input after the key, so the next input ends the note.
void NoteInputToDispatch(const MSG& message) {
  if (!IsInput(message.message)) return;
  WindowState& window = TheWindow();
  window.closeKeyPressed = message.message == WM_SYSKEYDOWN && message.wParam == VK_F4;
  window.closeKeyTime = message.time;
}

void ReleaseHeldClose() {
  WindowState& window = TheWindow();
  if (window.closeHeld && !InputWaitsFrom(window.closeTime)) {
    window.closeHeld = false;
    QueueEvent(Event{CloseRequest, 0, 0});
  }
}
