// The top-level window: its look, its placement, its size bounds and its close box.
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "shell/cp1251.h"
#include "shell/window.h"
#include "shell/window_events.h"
#include "shell/window_layout.h"
#include "shell/qt/window_state.h"
#include "shell/qt/window_system_title.h"
#include "shell/qt/window_text.h"

namespace {

class MainWindow final : public QWidget {
 public:
  MainWindow()
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {}

 protected:
  // The close box, Alt+F4 and the system menu only ask; the window stays until the program
  // releases it at shutdown.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    QueueEvent(Event{CloseRequest, 0, 0});
  }
};

// Assistive technology sees the window as a frame, named by its title exactly as the window system
// shows it; the toolkit would make a plain top-level widget a filler and strip "[*]" from its name.
class MainWindowAccessible final : public QAccessibleWidget {
 public:
  explicit MainWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? widget()->windowTitle() : QAccessibleWidget::text(kind);
  }
};

QAccessibleInterface* MainWindowAccessibleFor(const QString& /*className*/, QObject* object) {
  auto* window = dynamic_cast<MainWindow*>(object);
  return window != nullptr ? new MainWindowAccessible(window) : nullptr;
}

}  // namespace

// The window icon is compiled in; the toolkit's resource macro must stand outside any namespace.
static void InitResources() { Q_INIT_RESOURCE(window_icon); }

void OpenMainWindow() {
  InitResources();
  static bool accessibleAsFrame = false;
  if (!accessibleAsFrame) QAccessible::installFactory(MainWindowAccessibleFor);
  accessibleAsFrame = true;
  auto* window = new MainWindow;
  TheWindow().mainWindow = window;

  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  window->setCursor(Qt::ArrowCursor);
  window->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  window->setWindowIcon(QIcon(QStringLiteral(":/efirator/efirator.ico")));

  // The outer size (client and frame) is cut to the screen if it is larger, then centred on
  // it. The frame is as far as the window system knows it before the window is shown.
  window->resize(ClientWidth, ClientHeight);
  window->winId();
  SetTitle(Cp1251(MainWindowTitle));
  QMargins frame = window->windowHandle()->frameMargins();
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  QSize outer = window->size().grownBy(frame);
  WidgetPlace place =
      CentredOnScreen(outer.width(), outer.height(), {screen.x(), screen.y(), screen.width(), screen.height()});
  window->resize(QSize(place.width, place.height).shrunkBy(frame));
  window->move(place.x, place.y);
  window->show();
  // Opened as the active window, as Windows opens it, where no window manager activates it: the
  // keyboard reaches the focused widget from the start.
  window->activateWindow();
}

void SetWindowSizeBounds() {
  QWidget* window = TheWindow().mainWindow;
  if (window == nullptr) return;
  // Client sizes; the toolkit hands them to the window manager as the window's size hints.
  window->setMinimumSize(ClientWidth, MinimumClientHeight);
  window->setMaximumSize(ClientWidth, MaximumClientHeight);
}

void SetTitle(const std::string& text) {
  QWidget* window = TheWindow().mainWindow;
  if (window == nullptr) return;
  QString title = QtShownText(text);
  // The widget keeps the title too, for whoever asks it; it would mark "[*]" as the modified
  // placeholder on its way to the window system, so the window system is given the text itself.
  window->setWindowTitle(title);
  if (window->windowHandle() != nullptr) SetWindowSystemTitle(*window->windowHandle(), title);
}

uintptr_t MainWindowSystemHandle() {
  QWidget* window = TheWindow().mainWindow;
  return window != nullptr ? static_cast<uintptr_t>(window->winId()) : 0;
}
