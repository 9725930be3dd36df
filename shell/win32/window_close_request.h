#pragma once
// When the window's close request is raised. The system hands the program a close that the
// window manager, the taskbar or Alt+F4 asks for as a posted message, and posted messages are
// taken before input, so such a close would overtake the clicks and keys still waiting from a
// spell in which the program was busy. It is raised instead once the input stamped no later than
// the request has been handled; input stamped after it still comes after it.
#include <windows.h>

// The window was asked to close (WM_CLOSE): queues CloseRequest now, or holds it back while
// input from before the request waits.
void RequestClose();

// Before the layer dispatches a message: the close that Alt+F4 makes the system post dates from
// the key, not from the moment it was posted.
void NoteInputToDispatch(const MSG& message);

// After each message the layer dispatched: queues a held CloseRequest once no input from before
// it waits any more.
void ReleaseHeldClose();
