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

// A view shows a few hundred characters of a row at most: it is given up to 1024 of them, and
// "…" behind when there are more, while RowText gives every byte back.
TEST_F(WindowTest, ALongRowShowsItsBeginningAndKeepsEveryByte) {
  auto* view = static_cast<QAbstractItemView*>(WidgetObject(StationListView));
  const QString cut = QString(1024, QChar(u'Ж')) + QChar(0x2026);
  const struct {
    size_t length;
    QString shown;
  } cases[] = {{1024, QString(1023, QChar(u'Ж')) + "z"}, {1025, cut}, {1000000, cut}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    ClearRows(StationListView);
    std::string text(c.length, Cp1251("Ж")[0]);
    text.back() = 'z';  // the last byte, which only RowText still has
    InsertRow(StationListView, -1, text, PlainStarIcon);
    EXPECT_EQ(view->model()->index(0, 0).data(Qt::DisplayRole).toString(), c.shown);
    EXPECT_EQ(RowText(StationListView, 0), text);
  }
}

}  // namespace
