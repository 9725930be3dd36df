#pragma once
// Input that reaches the window while events of ours wait in the queue is held back, so that each
// input reaches the widgets only after the events raised by the input before it have been handled,
// as a native message queue gives it: a handler that blocks for a download still reads the
// selection that the input before it left, not the one of input made meanwhile. GUI thread only.

class QCoreApplication;

// Watches the application's input from now on; call once, right after creating it.
void HoldInputBehindQueuedEvents(QCoreApplication& application);

// Hands the oldest held input to the widgets; false when none is held.
bool ReplayHeldInput();

// Forgets the held input, for a window that is being released.
void DropHeldInput();
