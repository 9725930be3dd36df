// The rows of both list views, through their item models, so that one implementation serves the
// list and the report view alike.
#include "shell/window_list_rows.h"

#include <QAbstractItemView>
#include <QByteArray>

#include "shell/qt/window_row_icons.h"
#include "shell/qt/window_state.h"
#include "shell/qt/window_text.h"
#include "shell/window_layout.h"
#include "shell/window_records.h"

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

ListViewParts* FindListView(int list) { return ListViewIn(TheWindow(), list); }

int ListRowCount(const ListViewParts& list) { return list.view->model()->rowCount(); }

void InsertListRow(ListViewParts& list, int row, const std::string& text, ImageId icon) {
  QAbstractItemModel& model = *list.view->model();
  model.insertRow(row);
  QModelIndex index = model.index(row, 0);
  model.setData(index, QByteArray::fromStdString(text), RowBytesRole);
  model.setData(index, QtShownText(text), Qt::DisplayRole);
  QIcon image = RowIcon(icon);
  if (!image.isNull()) model.setData(index, image, Qt::DecorationRole);
  if (icon == LoudStarIcon) {
    model.setData(index, QtText(ActiveRowNote(ListIdOf(TheWindow(), list))), Qt::AccessibleDescriptionRole);
  }
}

void RemoveListRow(ListViewParts& list, int row) { RemoveRows(*list.view, row, 1); }

void ClearListRows(ListViewParts& list) { RemoveRows(*list.view, 0, list.view->model()->rowCount()); }

int ListSelectedRow(const ListViewParts& list) {
  QModelIndexList selected = list.view->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.front().row();
}

int ListFocusMarkedRow(const ListViewParts& list) { return list.view->selectionModel()->currentIndex().row(); }

void MarkListRowFocused(ListViewParts& list, int row) {
  list.view->selectionModel()->setCurrentIndex(list.view->model()->index(row, 0), QItemSelectionModel::NoUpdate);
}

std::string ListRowBytes(const ListViewParts& list, int row) {
  return list.view->model()->index(row, 0).data(RowBytesRole).toByteArray().toStdString();
}
