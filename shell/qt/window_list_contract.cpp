// The list contract over the toolkit's item models. Both views are driven through their
// models, so one implementation serves the list and the report view alike.
#include <QAbstractItemView>
#include <QByteArray>

#include "shell/window.h"
#include "shell/qt/window_row_icons.h"
#include "shell/qt/window_state.h"
#include "shell/qt/window_text.h"

namespace {

// The row's text exactly as it was given, whatever bytes the display could not show. It is the
// one whole copy of the text; the display is given at most ShownTextLimit characters of it.
constexpr int RowBytesRole = Qt::UserRole;

// The view would hand the selection to a neighbour of a removed row that holds the current
// index; a row that is not current goes without touching any other row's selection.
void RemoveRows(QAbstractItemView& view, int first, int count) {
  int current = view.selectionModel()->currentIndex().row();
  if (current >= first && current < first + count) view.selectionModel()->clearCurrentIndex();
  view.model()->removeRows(first, count);
}

}  // namespace

void InsertRow(int list, int position, const std::string& text, ImageId icon) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr || position < -1) return;
  QAbstractItemModel& model = *parts->view->model();
  int row = position == -1 || position > model.rowCount() ? model.rowCount() : position;
  model.insertRow(row);
  QModelIndex index = model.index(row, 0);
  model.setData(index, QByteArray::fromStdString(text), RowBytesRole);
  model.setData(index, QtShownText(text), Qt::DisplayRole);
  QIcon image = RowIcon(icon);
  if (!image.isNull()) model.setData(index, image, Qt::DecorationRole);
}

void RemoveRow(int list, int index) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr || index < 0 || index >= parts->view->model()->rowCount()) return;
  RemoveRows(*parts->view, index, 1);
}

void ReplaceRow(int list, int index, const std::string& text, ImageId icon) {
  RemoveRow(list, index);
  InsertRow(list, index, text, icon);
}

void ClearRows(int list) {
  ListViewParts* parts = FindListView(list);
  if (parts != nullptr) RemoveRows(*parts->view, 0, parts->view->model()->rowCount());
}

int SelectedRow(int list) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr) return -1;
  QModelIndexList selected = parts->view->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.front().row();
}

std::string RowText(int list, int index) {
  ListViewParts* parts = FindListView(list);
  if (parts == nullptr) return {};
  if (index == -1) return parts->columnTitle;
  QAbstractItemModel& model = *parts->view->model();
  if (index < 0 || index >= model.rowCount()) return {};
  return model.index(index, 0).data(RowBytesRole).toByteArray().toStdString();
}
