// The four widgets of the window as Qt widgets, and their layout.
#include <QAbstractItemView>
#include <QPushButton>
#include <QRect>
#include <QSlider>

#include "shell/window.h"
#include "shell/qt/window_access.h"
#include "shell/window_events.h"
#include "shell/qt/window_list_views.h"
#include "shell/qt/window_slider.h"
#include "shell/qt/window_state.h"
#include "shell/qt/window_text.h"
#include "shell/window_layout.h"
#include "shell/window_widget_creation.h"
#include "shell/window_widget_focus.h"

namespace {

QRect QtRect(const WidgetPlace& place) { return QRect(place.x, place.y, place.width, place.height); }

QPushButton* CreateViewToggleButton(QWidget* parent) {
  auto* button = new QPushButton(QtText(WidgetName(ViewToggleButton)), parent);
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, button, [] { QueueWidgetEvent(ViewToggleButton, ButtonClicked); });
  button->show();
  return button;
}

}  // namespace

void CreateWidget(const WindowWidget& widget) {
  WindowState& window = TheWindow();
  QWidget* parent = window.mainWindow;
  if (parent == nullptr) return;
  QWidget* created = nullptr;
  switch (widget.id) {
    case GenreListView: created = window.genreList.view = CreateGenreListView(parent); break;
    case StationListView: created = window.stationList.view = CreateStationListView(parent); break;
    case ViewToggleButton: created = window.toggleButton = CreateViewToggleButton(parent); break;
    case VolumeSlider: created = window.volumeSlider = CreateVolumeSlider(parent); break;
  }
  created->setAccessibleName(QtText(WidgetName(widget.id)));
}

// In the toolkit's own units, which it scales itself on a display of another scale.
void LayOutWidgets() {
  for (const WindowWidget& widget : WindowWidgets) {
    QWidget* created = WidgetObject(widget.id);
    if (created != nullptr) created->setGeometry(QtRect(widget.place));
  }
}

// The toolkit moves the focus off a widget it hides by itself.
void ShowWidget(int widgetId, bool shown) {
  QWidget* widget = WidgetObject(widgetId);
  if (widget != nullptr) widget->setHidden(!shown);
}

bool WidgetShown(int widgetId) {
  QWidget* widget = WidgetObject(widgetId);
  return widget != nullptr && !widget->isHidden();
}

// The window keeps its focus widget while another window is active.
bool WidgetHoldsFocus(int widgetId) {
  QWidget* widget = WidgetObject(widgetId);
  return widget != nullptr && widget->window()->focusWidget() == widget;
}

void GiveWidgetFocus(int widgetId) {
  QWidget* widget = WidgetObject(widgetId);
  if (widget != nullptr) widget->setFocus(Qt::OtherFocusReason);
}
