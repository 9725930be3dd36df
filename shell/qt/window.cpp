// The window layer's life: the toolkit's start, the shared state, and the release at shutdown.
#include "shell/window.h"

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QAbstractItemView>

#include "shell/qt/window_access.h"
#include "shell/window_events.h"
#include "shell/qt/window_held_input.h"
#include "shell/qt/window_row_icons.h"
#include "shell/qt/window_state.h"

WindowState& TheWindow() {
  static WindowState state;
  return state;
}

ListViewParts* FindListView(int list) {
  WindowState& window = TheWindow();
  ListViewParts* parts = list == GenreListView     ? &window.genreList
                         : list == StationListView ? &window.stationList
                                                   : nullptr;
  return parts != nullptr && parts->view != nullptr ? parts : nullptr;
}

void StartWindowSystem() {
  if (QApplication::instance() != nullptr) return;
  // The toolkit sees the program's name only: the player takes no command line. Its arguments
  // must outlive the application object, which lives until the process ends.
  static char programName[] = "efirator";
  static char* arguments[] = {programName, nullptr};
  static int argumentCount = 1;
  HoldInputBehindQueuedEvents(*new QApplication(argumentCount, arguments));
}

QWidget* MainWindowWidget() { return TheWindow().mainWindow; }

QWidget* WidgetObject(int widgetId) {
  WindowState& window = TheWindow();
  switch (widgetId) {
    case GenreListView: return window.genreList.view;
    case StationListView: return window.stationList.view;
    case ViewToggleButton: return window.toggleButton;
    case VolumeSlider: return window.volumeSlider;
    default: return nullptr;
  }
}

void ReleaseWindow() {
  WindowState& window = TheWindow();
  delete window.mainWindow;  // and with it the four widgets
  window = WindowState{};
  ReleaseRowIcons();
  DropPendingEvents();
  DropHeldInput();
}
