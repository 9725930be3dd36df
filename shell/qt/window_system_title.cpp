#include "shell/qt/window_system_title.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

// After the toolkit's headers: Xlib's macros would clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Under X the toolkit writes the title with its fill-in; this writes both title properties
// again, after it, with the text itself.
void WriteX11Title(Display* display, unsigned long window, const QByteArray& utf8) {
  Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.constData()), static_cast<int>(utf8.size()));
  // The older property holds Latin-1 or compound text; Xlib picks what the text needs.
  char* list[] = {const_cast<char*>(utf8.constData())};
  XTextProperty text{};
  if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &text) >= Success) {
    XSetWMName(display, window, &text);
    XFree(text.value);
  }
  XFlush(display);
}

}  // namespace

void SetWindowSystemTitle(QWindow& window, const QString& title) {
  // The window's own title, unlike the widget's, takes "[*]" as plain text.
  window.setTitle(title);
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->display() == nullptr) return;
  WriteX11Title(x11->display(), static_cast<unsigned long>(window.winId()), title.toUtf8());
}
