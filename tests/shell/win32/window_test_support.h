#pragma once
// The Win32 layer's side of the widget tests: SendInput puts mouse and key events into the
// system's input queue, as a user's hardware does, and ProcessInput dispatches the messages
// exactly as NextEvent dispatches them.
#include <windows.h>

#include "tests/shell/window_test_support.h"

// Points in screen coordinates: the centre of a row's text, and a spot of the list below its
// last row (the lists hold a few rows only).
POINT RowCentre(int list, int row);
POINT EmptySpot(int list);
// Where the widget's client point lies on the screen.
POINT OnScreen(HWND widget, POINT client);
// The widget's rectangle in the main window's client coordinates.
RECT PlaceInWindow(HWND widget);

// Real mouse input at a screen point; nothing is dispatched yet. Each click is stamped as made
// now, or past the double-click time of the click before it where it would pair with that one.
void SendClick(POINT at, bool right = false);
void SendDoubleClick(POINT at, bool right = false);
// The wheel turned by delta (a notch is WHEEL_DELTA, forward positive) with the mouse at a point.
void SendWheel(POINT at, int delta);
// A key pressed and released, with a modifier key (VK_MENU, VK_SHIFT) held if one is given;
// nothing is dispatched yet.
void SendKey(WORD virtualKey, WORD modifier = 0);
// A character typed as such, whatever the keyboard's layout; nothing is dispatched yet.
void SendCharacter(wchar_t character);

// The scale of the display the window is on, as the system reports it (dots per inch).
UINT DisplayDpi();
// A size at 100 % at the display's scale, as the window lays it out.
int AtScale(int size);
// The system's metric for a display of that scale.
int MetricAtDpi(int index, UINT dpi);
