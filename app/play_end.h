#pragma once
// How efirator-play ends: Ctrl+C (and SIGTERM where there are signals), or a time running out.

// Called before the sound library starts its threads.
void PrepareForEnd();

// Blocks until the user interrupts, or until seconds have passed when seconds > 0.
void WaitForEnd(double seconds);
