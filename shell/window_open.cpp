// The start-up steps that build the window, over the contract alone: the same on both layers.
#include "shell/window.h"
#include "shell/window_widget_focus.h"

void OpenPlayerWindow() {
  LoadRowIcons();
  OpenMainWindow();
  SetWindowSizeBounds();
  CreateWidgets();
  SetSliderPosition(50);
  SetWidgetHidden(GenreListView, 0);
  SetWidgetHidden(StationListView, 1);
  GiveWidgetFocus(GenreListView);
}
