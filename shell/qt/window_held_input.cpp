#include "shell/qt/window_held_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <memory>

#include "shell/window_events.h"
#include "shell/qt/window_state.h"

namespace {

struct HeldInput {
  QPointer<QWindow> window;      // gone when the window was released meanwhile
  std::unique_ptr<QEvent> copy;  // the input as the window system delivered it
};

struct InputHold {
  std::deque<HeldInput> held;  // oldest first
  bool replaying = false;      // the input being replayed passes the hold
};

InputHold& TheHold() {
  static InputHold hold;
  return hold;
}

// What the user does to the window: these are what a handler must not see ahead of time. A
// double-click reaches the window as a press marked as such plus the double-click, both held.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Close: return true;
    default: return false;
  }
}

// Sees the window system's input where it first reaches the top-level window, before the
// window hands it to a widget.
class InputHoldFilter final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    InputHold& hold = TheHold();
    if (hold.replaying || !IsUserInput(event->type())) return false;
    QWidget* mainWindow = TheWindow().mainWindow;
    QWindow* window = mainWindow != nullptr ? mainWindow->windowHandle() : nullptr;
    if (window == nullptr || watched != window) return false;
    if (!EventsPending() && hold.held.empty()) return false;
    hold.held.push_back({window, std::unique_ptr<QEvent>(event->clone())});
    // A close box held back has closed nothing yet.
    if (event->type() == QEvent::Close) event->ignore();
    return true;
  }
};

}  // namespace

void HoldInputBehindQueuedEvents(QCoreApplication& application) {
  application.installEventFilter(new InputHoldFilter(&application));
}

bool ReplayHeldInput() {
  InputHold& hold = TheHold();
  if (hold.held.empty()) return false;
  HeldInput next = std::move(hold.held.front());
  hold.held.pop_front();
  if (next.window == nullptr) return true;
  // The widgets first catch up with what the handlers changed (layouts, deferred deletes), as
  // they would have before the input arrived.
  QCoreApplication::sendPostedEvents();
  hold.replaying = true;
  // Straight to notify, as the window system's own delivery reaches it: the copy keeps its mark
  // as real input, which the toolkit's handling of clicks looks at.
  QCoreApplication::instance()->notify(next.window, next.copy.get());
  hold.replaying = false;
  return true;
}

void DropHeldInput() { TheHold().held.clear(); }
