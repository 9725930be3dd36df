// Where the keyboard focus goes when the lists are swapped, the same on both window layers, over
// each layer's widgets (window_widget_focus.h). A list hidden while it holds the focus hands it
// to the other list: at once where that one is shown already, else to the list shown next, which
// the view toggle and a genre load show right after hiding the other.
#include "shell/window.h"
#include "shell/window_widget_focus.h"

namespace {

bool& ListOwedFocus() {
  static bool owed = false;
  return owed;
}

bool IsList(int widgetId) { return widgetId == GenreListView || widgetId == StationListView; }

int OtherList(int list) { return list == GenreListView ? StationListView : GenreListView; }

}  // namespace

void ForgetOwedFocus() { ListOwedFocus() = false; }

void SetWidgetHidden(int widgetId, int hidden) {
  if (!IsList(widgetId)) {
    ShowWidget(widgetId, hidden == 0);
    return;
  }
  if (hidden == 0) {
    ShowWidget(widgetId, true);
    if (ListOwedFocus() && WidgetShown(widgetId)) {
      ForgetOwedFocus();
      GiveWidgetFocus(widgetId);
    }
    return;
  }
  bool heldFocus = WidgetHoldsFocus(widgetId);
  ShowWidget(widgetId, false);
  if (!heldFocus) return;
  if (WidgetShown(OtherList(widgetId))) {
    GiveWidgetFocus(OtherList(widgetId));
  } else {
    ListOwedFocus() = true;
  }
}
