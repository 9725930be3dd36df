// The widgets of the window, over each layer's calls (window_widget_creation.h): the same on both
// layers.
#include "shell/window.h"
#include "shell/window_widget_creation.h"

void CreateWidgets() {
  for (const WindowWidget& widget : WindowWidgets) CreateWidget(widget);
  LayOutWidgets();
}
