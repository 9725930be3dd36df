#pragma once
// The volume slider: a trackbar from 0 to 100 whose every scroll notification is an event, the
// mouse wheel's steps included.
#include <windows.h>

// A horizontal trackbar with a tick for every value, the ticks below its channel, at 0. Placed by
// LayOutWidgets.
HWND CreateVolumeSlider(HWND parent);

// The main window got a scroll notification from the slider.
void NoteSliderScroll();
