// The event queue both window layers fill from their widgets' callbacks and NextEvent reads.
#include "shell/window_events.h"

#include <deque>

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
