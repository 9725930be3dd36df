// NextEvent over the toolkit's event loop.
#include "shell/window_events.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "shell/qt/window_access.h"
#include "shell/qt/window_held_input.h"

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
