#pragma once
// What the widget tests of both window layers share: a fixture with the player's window as
// start-up builds it, the queued events, the rows as texts, and user input on the lists under
// the same names, so that one table of cases runs on either layer.
#include <gtest/gtest.h>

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

// For input on a list: PrepareList shows the list with the three rows "a", "b" and "c", row 1
// selected by a click, and no event pending.
class ListInputTest : public WindowTest {
 protected:
  void PrepareList(int list);
};

bool operator==(const Event& a, const Event& b);
std::ostream& operator<<(std::ostream& out, const Event& event);

// Lets the input so far, and what it set off, reach the window, within a bounded time.
void ProcessInput();
// Every event queued so far, oldest first; the queue is empty afterwards. Takes no message.
std::vector<Event> TakeEvents();
// The types of the taken events that came from widgetId.
std::vector<int> TypesFrom(const std::vector<Event>& events, int widgetId);
// How many of the types are type.
int Count(const std::vector<int>& types, int type);

// Shows that list and hides the other one, as the view toggle does.
void ShowList(int list);
// A left click of the user's on a row's text, and on the list's space below its last row (the
// lists hold a few rows only); call ProcessInput before looking at what they did.
void ClickRow(int list, int row);
void ClickEmptySpot(int list);
// A left double-click of the user's on a row's text, and on the list's space below its last row;
// call ProcessInput before looking at them.
void DoubleClickRow(int list, int row);
void DoubleClickEmptySpot(int list);
// A left click of the user's in the middle of the widget, and Space pressed and released on the
// widget that holds the keyboard focus; call ProcessInput before looking at what they did.
void ClickWidget(int widgetId);
void PressSpace();

// Gives the widget the keyboard focus, with its window active.
void FocusWidget(int widgetId);
// The id of the widget that holds the keyboard focus once the window is active (the wait for it
// is bounded); 0 when none of the four does.
int FocusedWidget();
// The row of the list that carries the keyboard's focus mark (the focus rectangle), or -1.
int FocusMarkedRow(int list);

void AppendRows(int list, std::initializer_list<const char*> texts);
std::vector<std::string> RowTexts(int list);
