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
#include "shell/window_records.h"
#include "shell/window_widget_focus.h"

WindowState& TheWindow() {
  static WindowState state;
  return state;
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

QWidget* WidgetObject(int widgetId) { return WidgetIn<QWidget*>(TheWindow(), widgetId); }

void ReleaseWindow() {
  WindowState& window = TheWindow();
  delete window.mainWindow;  // and with it the four widgets
  window = WindowState{};
  ReleaseRowIcons();
  DropPendingEvents();
  DropHeldInput();
  ForgetOwedFocus();
}
