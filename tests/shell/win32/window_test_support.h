#pragma once
// A fixture with the player's window as start-up builds it, and real input for it: SendInput
// puts mouse and key events into the system's input queue, as a user's hardware does, and the
// messages are dispatched exactly as NextEvent dispatches them.
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "shell/window.h"

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

bool operator==(const Event& a, const Event& b);
std::ostream& operator<<(std::ostream& out, const Event& event);

// Dispatches what the window's queue holds until it has stayed empty for a moment, within a
// bounded time.
void ProcessInput();
// Every event queued so far, oldest first; the queue is empty afterwards. Takes no message.
std::vector<Event> TakeEvents();
// The types of the taken events that came from widgetId.
std::vector<int> TypesFrom(const std::vector<Event>& events, int widgetId);

// Shows that list and hides the other one, as the view toggle does.
void ShowList(int list);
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

void AppendRows(int list, std::initializer_list<const char*> texts);
std::vector<std::string> RowTexts(int list);
