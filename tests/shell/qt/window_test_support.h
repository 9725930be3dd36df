#pragma once
// A fixture with the player's window as start-up builds it, and the few helpers the widget
// tests share: real mouse input, the queued events, the rows as texts.
#include <gtest/gtest.h>

#include <QPoint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "shell/window.h"

class QWidget;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

bool operator==(const Event& a, const Event& b);
std::ostream& operator<<(std::ostream& out, const Event& event);

// Every event queued so far, oldest first; the queue is empty afterwards.
std::vector<Event> TakeEvents();
// The types of the taken events that came from widgetId.
std::vector<int> TypesFrom(const std::vector<Event>& events, int widgetId);

// Shows that list and hides the other one, as the view toggle does.
void ShowList(int list);
QWidget* Viewport(int list);
QPoint RowCentre(int list, int row);
// A point in the list's viewport below the last of a few rows.
QPoint EmptySpot(int list);

void ClickAt(QWidget* widget, Qt::MouseButton button, QPoint position);
// Press, release, double-click, release: what the window system delivers for a double-click.
void DoubleClickAt(QWidget* widget, Qt::MouseButton button, QPoint position);

void AppendRows(int list, std::initializer_list<const char*> texts);

// The main window's title as the X server holds it, in UTF-8: both of its title properties,
// "_NET_WM_NAME" and "WM_NAME". A property that is missing, or a platform other than X, gives
// a text saying so.
struct SystemTitle {
  std::string netWmName;
  std::string wmName;
};
SystemTitle WindowSystemTitle();
bool operator==(const SystemTitle& a, const SystemTitle& b);
std::ostream& operator<<(std::ostream& out, const SystemTitle& title);
std::vector<std::string> RowTexts(int list);
