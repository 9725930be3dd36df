#include "shell/qt/window_grid_lines.h"

#include <QAbstractItemView>
#include <QPainter>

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
  // Start from the boundary of the first row that is in sight, scrolled or not.
  int boundary = firstRow.top() + pitch - 1;
  if (boundary < 0) boundary += (-boundary / pitch) * pitch;
  for (; boundary < bottom; boundary += pitch) painter.drawLine(0, boundary, viewport->width() - 1, boundary);
  painter.drawLine(columnRight, 0, columnRight, bottom - 1);
}
