#pragma once
// Creating the window's widgets, as each window layer does it. Which widgets, in which order, at
// which places and under which names is one table for both layers (WindowWidgets,
// window_layout.h), which CreateWidgets goes through (window_widgets.cpp); each layer gives the
// calls below with its own toolkit. GUI thread only.
#include "shell/window_layout.h"

// Creates the widget, visible, as a child of the main window, and names it by its name for
// assistive technology. Nothing without a main window.
void CreateWidget(const WindowWidget& widget);

// Lays the widgets out at the window's scale: each at its place, and what else the layer sizes
// by the scale (fonts, row images). Runs once all are created, and again where the layer follows
// a change of scale (the Win32 layer, when the window moves to a display of another scale).
void LayOutWidgets();
