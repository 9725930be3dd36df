// NextEvent over the Windows message loop.
#include "shell/window_events.h"

#include <windows.h>

#include "shell/win32/window_access.h"
#include "shell/win32/window_close_request.h"
#include "shell/win32/window_state.h"

void DispatchWindowMessage(MSG& message) {
  NoteInputToDispatch(message);
  // Tab and Shift+Tab move the focus through the widgets as in a dialog.
  HWND window = TheWindow().mainWindow;
  if (window == nullptr || !IsDialogMessageW(window, &message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  ReleaseHeldClose();
}

Event NextEvent() {
  Event event;
  // Input that arrived while a handler ran waits in the thread's queue, in order;
  // each message dispatched here may turn into one of our events, and the first one ends the wait.
  MSG message;
  while (!TakePendingEvent(event)) {
    // A close held back for input from before it, where that input went without a message
    // left to dispatch.
    ReleaseHeldClose();
    if (EventsPending()) continue;
    if (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchWindowMessage(message);
  }
  return event;
}
