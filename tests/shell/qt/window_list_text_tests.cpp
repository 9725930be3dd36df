// How the list views show the rows' texts.
#include <QAbstractItemView>

#include "shell/cp1251.h"
#include "shell/qt/window_access.h"
#include "tests/shell/qt/window_test_support.h"

namespace {

TEST_F(WindowTest, RowsShowTheirTextConverted) {
  InsertRow(StationListView, -1, Cp1251("Радио Ёж"), PlainStarIcon);
  auto* view = static_cast<QAbstractItemView*>(WidgetObject(StationListView));
  EXPECT_EQ(view->model()->index(0, 0).data(Qt::DisplayRole).toString(), QString("Радио Ёж"));
}

}  // namespace
