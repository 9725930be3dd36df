#pragma once
// How efirator-play ends: Ctrl+C (and SIGTERM where there are signals), or a time running out.
// While the stream is still being opened, which nothing outside the library can cut short, an
// end request ends the program at once, as it would have without us; once WaitForEnd has begun,
// it returns instead and the caller frees the stream.

// Called before the sound library starts its threads.
void PrepareForEnd();

// Blocks until the user interrupts, or until seconds have passed when seconds > 0.
void WaitForEnd(double seconds);
