#pragma once
// How efirator-play ends: Ctrl+C (and SIGTERM where there are signals), or a time running out.
// While WaitForEnd waits, the first end request makes it return, and the caller frees the stream.
// Every other end request ends the program at once, as it would have without us: one while the
// stream is still being opened, which nothing outside the library can cut short, a second one,
// and one after the wait, while the end of the process waits (seconds, on a sound server that
// hangs) for the library to close its output.

// Called before the sound library starts its threads.
void PrepareForEnd();

// Blocks until the user interrupts, or until seconds have passed when seconds > 0.
void WaitForEnd(double seconds);
