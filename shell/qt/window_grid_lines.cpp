/*
 * Strokes grid lines across a list's viewport, taking the first row's height as the pitch for all
 * rows.
 */
#include "shell/qt/window_grid_lines.h"

#include <QAbstractItemView>
#include <QPainter>

#include "shell/window_layout.h"

void PaintGridLines(QAbstractItemView& view, int columnRight) {
  QAbstractItemModel* model = view.model();
  if (model == nullptr || model->rowCount() == 0) return;
  QRect firstRow = view.visualRect(model->index(0, 0));
  int pitch = firstRow.height();
  if (pitch <= 0) return;

  QWidget* viewport = view.viewport();
  QPainter painter(viewport);
  painter.setPen(view.palette().color(QPalette::Button));
  int bottom = viewport->height();
  // Once the list is scrolled, the first row's bottom can lie above the viewport, at a negative y,
  // so it cannot serve as the start as it is.
  int boundary = FirstGridLineInSight(firstRow.bottom(), pitch, 0);
  for (; boundary < bottom; boundary += pitch) painter.drawLine(0, boundary, viewport->width() - 1, boundary);
  painter.drawLine(columnRight, 0, columnRight, bottom - 1);
}
