/*
 * Drives the real player window for the widget tests and reads back what it shows. A list id
 * becomes an item view, a row becomes the centre of its rectangle in the viewport, and QTest sends
 * the mouse event to that viewport. Focus, rows and the title are read back from Qt's widgets and
 * from the X server. The helpers need the window that SetUp opens.
 */
#include "tests/shell/qt/window_test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include "shell/qt/window_access.h"

// After the toolkit's headers: Xlib's macros would clash with their names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// For the sanitizer build: fontconfig keeps what it parsed of its configuration until the
// process ends (Qt never calls FcFini), and so does D-Bus, which Qt's X platform opens; that is
// none of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

// A failed assertion here leaves SetUp early; GoogleTest then skips the test body but still runs
// TearDown.
void WindowTest::SetUp() {
  StartWindowSystem();
  OpenPlayerWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindowWidget()));
  TakeEvents();
}

void WindowTest::TearDown() { ReleaseWindow(); }

// QTest hands the input to the widget as it is sent; what the toolkit posts on the way is
// delivered here.
void ProcessInput() { QApplication::processEvents(); }

// The cast is unchecked, so list must be the id of a list view, not of a button or the slider.
static QAbstractItemView* View(int list) { return static_cast<QAbstractItemView*>(WidgetObject(list)); }

QWidget* Viewport(int list) { return View(list)->viewport(); }

// The point is in viewport coordinates, so it belongs with Viewport(list). Nothing here scrolls:
// the row must already be in view.
QPoint RowCentre(int list, int row) {
  QAbstractItemView* view = View(list);
  return view->visualRect(view->model()->index(row, 0)).center();
}

// With a viewport 200 pixels high this is (20, 190), which is empty only while the rows end above
// it.
QPoint EmptySpot(int list) { return QPoint(20, Viewport(list)->height() - 10); }

void ClickAt(QWidget* widget, Qt::MouseButton button, QPoint position) {
  QTest::mouseClick(widget, button, Qt::NoModifier, position);
}

void ClickRow(int list, int row) { ClickAt(Viewport(list), Qt::LeftButton, RowCentre(list, row)); }

void ClickEmptySpot(int list) { ClickAt(Viewport(list), Qt::LeftButton, EmptySpot(list)); }

void DoubleClickAt(QWidget* widget, Qt::MouseButton button, QPoint position) {
  QTest::mousePress(widget, button, Qt::NoModifier, position);
  QTest::mouseRelease(widget, button, Qt::NoModifier, position);
  QTest::mouseDClick(widget, button, Qt::NoModifier, position);
  QTest::mouseRelease(widget, button, Qt::NoModifier, position);
}

void DoubleClickRow(int list, int row) { DoubleClickAt(Viewport(list), Qt::LeftButton, RowCentre(list, row)); }

void DoubleClickEmptySpot(int list) { DoubleClickAt(Viewport(list), Qt::LeftButton, EmptySpot(list)); }

void ClickWidget(int widgetId) {
  QWidget* widget = WidgetObject(widgetId);
  ClickAt(widget, Qt::LeftButton, widget->rect().center());
}

// Without a focused widget the assertion ends only this function: no key is sent, and the calling
// test goes on.
void PressSpace() {
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr) << "no widget holds the keyboard focus";
  QTest::keyClick(focused, Qt::Key_Space);
}

void FocusWidget(int widgetId) {
  MainWindowWidget()->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(MainWindowWidget())) << "the window did not become active";
  WidgetObject(widgetId)->setFocus(Qt::OtherFocusReason);
}

// 0 means either that the window did not become active or that the focus is on none of these four
// widgets.
int FocusedWidget() {
  if (!QTest::qWaitForWindowActive(MainWindowWidget())) return 0;
  for (int widgetId : {GenreListView, StationListView, ViewToggleButton, VolumeSlider}) {
    if (QApplication::focusWidget() == WidgetObject(widgetId)) return widgetId;
  }
  return 0;
}

// The current row can differ from the selected one; -1 when there is no current row.
int FocusMarkedRow(int list) { return View(list)->selectionModel()->currentIndex().row(); }

std::vector<std::string> RowTexts(int list) {
  std::vector<std::string> texts;
  for (int row = 0; row < View(list)->model()->rowCount(); ++row) texts.push_back(RowText(list, row));
  return texts;
}

namespace {

// The length limit counts 32-bit units, so 1 << 16 allows 256 KiB. A missing property leaves data
// null and gives the placeholder, while an empty one gives an empty text.
std::string NetWmName(Display* display, unsigned long window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1 << 16, False,
                                  XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &data);
  std::string text = status == Success && data != nullptr ? std::string(reinterpret_cast<char*>(data), count)
                                                           : std::string("(no _NET_WM_NAME)");
  if (data != nullptr) XFree(data);
  return text;
}

std::string WmName(Display* display, unsigned long window) {
  XTextProperty property{};
  if (XGetWMName(display, window, &property) == 0) return "(no WM_NAME)";
  char** list = nullptr;
  int count = 0;
  std::string text = "(WM_NAME unreadable)";
  if (property.nitems == 0) {
    // An empty property is a valid empty title, so it is kept apart from one that cannot be
    // converted. Errors are negative; a positive result counts characters without a conversion and
    // is still accepted.
    text.clear();
  } else if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && count > 0) {
    text = list[0];
  }
  if (list != nullptr) XFreeStringList(list);
  if (property.value != nullptr) XFree(property.value);
  return text;
}

}  // namespace

// Reading over Qt's own connection lets the X server handle title changes Qt has already sent
// before it answers.
SystemTitle WindowSystemTitle() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->display() == nullptr) return {"(not on X)", "(not on X)"};
  Display* display = x11->display();
  unsigned long window = MainWindowWidget()->winId();
  return {NetWmName(display, window), WmName(display, window)};
}

bool operator==(const SystemTitle& a, const SystemTitle& b) { return a.netWmName == b.netWmName && a.wmName == b.wmName; }

std::ostream& operator<<(std::ostream& out, const SystemTitle& title) {
  return out << "{_NET_WM_NAME \"" << title.netWmName << "\", WM_NAME \"" << title.wmName << "\"}";
}
