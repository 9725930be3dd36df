#include "shell/window_events.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <deque>

#include "shell/qt/window_access.h"
#include "shell/qt/window_held_input.h"

namespace {

std::deque<Event>& PendingEvents() {
  static std::deque<Event> events;
  return events;
}

}  // namespace

void QueueEvent(const Event& event) { PendingEvents().push_back(event); }

void QueueWidgetEvent(int widgetId, int type) { QueueEvent(Event{WidgetEvent, widgetId, type}); }

void DropPendingEvents() { PendingEvents().clear(); }

bool EventsPending() { return !PendingEvents().empty(); }

bool TakePendingEvent(Event& out) {
  std::deque<Event>& events = PendingEvents();
  if (events.empty()) return false;
  out = events.front();
  events.pop_front();
  return true;
}

Event NextEvent() {
  Event event;
  // Input that arrived while a handler ran waits in the window system's queue, in order. The
  // toolkit takes all of it at once; the hold lets the first through and keeps the rest, which
  // reaches the widgets one by one, each after the events of the one before have been taken.
  while (!TakePendingEvent(event)) {
    if (!ReplayHeldInput()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return event;
}
