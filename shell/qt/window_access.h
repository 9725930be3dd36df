#pragma once
// Reaches under the window layer's procedures: the toolkit objects themselves, for the widget
// tests (which send real mouse and key events to them) and for the audio output's owner window.
// GUI thread only.
#include "shell/window_events.h"

class QWidget;

// The main window, or null before OpenMainWindow and after ReleaseWindow.
QWidget* MainWindowWidget();

// The widget with that id, or null for an unknown id or before CreateWidgets.
QWidget* WidgetObject(int widgetId);
