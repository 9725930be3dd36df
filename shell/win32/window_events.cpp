// NextEvent over the Windows message loop.
#include "shell/window_events.h"

#include <windows.h>

#include "shell/win32/window_access.h"
#include "shell/win32/window_state.h"

void DispatchWindowMessage(MSG& message) {
  // Tab and Shift+Tab move the focus through the widgets as in a dialog.
  HWND window = TheWindow().mainWindow;
  if (window == nullptr || !IsDialogMessageW(window, &message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

Event NextEvent() {
  Event event;
  // Input that arrived while a handler ran waits in the thread's queue, in order;
  // each message dispatched here may turn into one of our events, and the first one ends the wait.
  MSG message;
  while (!TakePendingEvent(event)) {
    if (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchWindowMessage(message);
  }
  return event;
}
