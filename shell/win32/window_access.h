#pragma once
// Reaches under the Win32 window layer's procedures: the window handles themselves, for the
// widget tests, which send real input to them. GUI thread only.
#include <windows.h>

#include "shell/window_events.h"

// The main window, or null before OpenMainWindow and after ReleaseWindow.
HWND MainWindowHandle();

// The control with that widget id, or null for an unknown id or before CreateWidgets.
HWND WidgetHandle(int widgetId);

// What NextEvent does with each message it takes from the thread's queue.
void DispatchWindowMessage(MSG& message);
