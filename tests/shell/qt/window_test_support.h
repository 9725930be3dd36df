#pragma once
// The Qt layer's side of the widget tests: real mouse input through QTest, which delivers it
// at once, and the window's title as the X server holds it.
#include <QPoint>
#include <string>

#include "tests/shell/window_test_support.h"

class QWidget;

QWidget* Viewport(int list);
QPoint RowCentre(int list, int row);
// A point in the list's viewport below the last of a few rows.
QPoint EmptySpot(int list);

void ClickAt(QWidget* widget, Qt::MouseButton button, QPoint position);
// Press, release, double-click, release: what the window system delivers for a double-click.
void DoubleClickAt(QWidget* widget, Qt::MouseButton button, QPoint position);

// The main window's title as the X server holds it, in UTF-8: both of its title properties,
// "_NET_WM_NAME" and "WM_NAME". A property that is missing, or a platform other than X, gives
// a text saying so.
struct SystemTitle {
  std::string netWmName;
  std::string wmName;
};
SystemTitle WindowSystemTitle();
bool operator==(const SystemTitle& a, const SystemTitle& b);
std::ostream& operator<<(std::ostream& out, const SystemTitle& title);
