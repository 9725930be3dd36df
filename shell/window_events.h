#pragma once
// The window layer's own event queue, which NextEvent reads. The widgets append to it from
// inside the toolkit's callbacks; the program takes the events in its loop, outside them. One
// queue for both layers; GUI thread only.
#include "shell/window.h"

void QueueEvent(const Event& event);
void QueueWidgetEvent(int widgetId, int type);

// Whether an event waits to be taken.
bool EventsPending();

// Takes the oldest queued event without waiting and without processing the window system's
// input; false when none is queued.
bool TakePendingEvent(Event& out);

// Forgets what is still queued, for a window that is being released.
void DropPendingEvents();
