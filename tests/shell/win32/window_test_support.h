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

// Real mouse input at a screen point; nothing is dispatched yet.
void SendClick(POINT at, bool right = false);
void SendDoubleClick(POINT at, bool right = false);
// A key pressed and released, with Alt held if asked; nothing is dispatched yet.
void SendKey(WORD virtualKey, bool withAlt = false);
// Gives the widget the keyboard focus, with its window in front.
void FocusWidget(int widgetId);
