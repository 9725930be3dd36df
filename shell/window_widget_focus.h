#pragma once
// Showing, hiding and focusing one widget, as each window layer does it. The rules over them,
// that SetWidgetHidden never leaves the keyboard focus on a hidden list, are one source for both
// layers (window_focus.cpp); each layer gives the calls below for its own widgets. An unknown id,
// or a widget not yet created, is passed over. GUI thread only.

// Shows or hides the widget. Where it held the focus, hiding it moves the focus on to the next
// visible widget in Tab order, as a toolkit moves it off a widget it hides.
void ShowWidget(int widgetId, bool shown);

// Whether the widget is shown (as far as it goes: its window may be minimised).
bool WidgetShown(int widgetId);

// Whether the widget holds the window's keyboard focus: now, or, while another window is active,
// once the window is active again.
bool WidgetHoldsFocus(int widgetId);

// Gives the widget the window's keyboard focus: at once while the window is active, else once it
// is active again.
void GiveWidgetFocus(int widgetId);

// Forgets a focus that a hidden list left owed to the list shown next, for a window being
// released.
void ForgetOwedFocus();
