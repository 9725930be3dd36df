// The four widgets of the window, created in the order of their ids, which is also the order
// in which Tab moves the focus through them.
#include <QAbstractItemView>
#include <QPushButton>
#include <QSlider>

#include "shell/cp1251.h"
#include "shell/window.h"
#include "shell/qt/window_access.h"
#include "shell/window_events.h"
#include "shell/qt/window_list_views.h"
#include "shell/qt/window_place.h"
#include "shell/qt/window_slider.h"
#include "shell/qt/window_state.h"
#include "shell/qt/window_text.h"
#include "shell/window_layout.h"
#include "shell/window_widget_focus.h"

namespace {

QPushButton* CreateViewToggleButton(QWidget* parent) {
  auto* button = new QPushButton(QtText(Cp1251(ButtonCaption)), parent);
  button->setGeometry(QtRect(ButtonPlace));
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, button, [] { QueueWidgetEvent(ViewToggleButton, ButtonClicked); });
  button->show();
  return button;
}

}  // namespace

void CreateWidgets() {
  WindowState& window = TheWindow();
  if (window.mainWindow == nullptr) return;
  window.genreList.view = CreateGenreListView(window.mainWindow);
  window.stationList.view = CreateStationListView(window.mainWindow);
  window.toggleButton = CreateViewToggleButton(window.mainWindow);
  window.volumeSlider = CreateVolumeSlider(window.mainWindow);
  for (int widgetId : {GenreListView, StationListView, ViewToggleButton, VolumeSlider}) {
    WidgetObject(widgetId)->setAccessibleName(QtText(WidgetName(widgetId)));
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
