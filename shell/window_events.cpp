#include "shell/window_events.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <deque>

#include "shell/window_access.h"

namespace {

std::deque<Event>& PendingEvents() {
  static std::deque<Event> events;
  return events;
}

}  // namespace

void QueueEvent(const Event& event) { PendingEvents().push_back(event); }

void QueueWidgetEvent(int widgetId, int type) { QueueEvent(Event{WidgetEvent, widgetId, type}); }

void DropPendingEvents() { PendingEvents().clear(); }

bool TakePendingEvent(Event& out) {
  std::deque<Event>& events = PendingEvents();
  if (events.empty()) return false;
  out = events.front();
  events.pop_front();
  return true;
}

Event NextEvent() {
  Event event;
  // Input that arrived while a handler ran waits in the window system's queue, in order;
  // processing it here turns it into our events one by one.
  while (!TakePendingEvent(event)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return event;
}
