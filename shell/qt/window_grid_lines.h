#pragma once
class QAbstractItemView;

// Draws the list's grid lines over what the view has painted: a horizontal line at every row
// boundary, continued at the same row pitch down to the bottom, and a vertical line at the
// right edge of the column. An empty list has no row pitch and gets no lines.
void PaintGridLines(QAbstractItemView& view, int columnRight);
