#pragma once
// The widgets' places, font and row images at the window's scale (WindowState::dpi).
// Runs when the widgets are made and again whenever the window moves to a display of another
// scale.
void LayOutWidgets();
