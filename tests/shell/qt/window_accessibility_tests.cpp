// What assistive technology reads of the window through the toolkit's accessibility interfaces,
// the ones its AT-SPI bridge hands on: roles, Russian names, the slider's value, and which row
// of each list carries the loud star.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <map>

#include "shell/cp1251.h"
#include "shell/qt/window_access.h"
#include "tests/shell/qt/window_test_support.h"

namespace {

QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

std::string Text(QAccessibleInterface* accessible, QAccessible::Text kind) {
  return accessible->text(kind).toStdString();
}

TEST_F(WindowTest, EachWidgetHasItsRoleAndItsRussianName) {
  struct Case {
    int widgetId;  // 0: the window
    QAccessible::Role role;
    const char* name;
  };
  const Case cases[] = {
      {0, QAccessible::Window, "Эфиратор"},
      {GenreListView, QAccessible::List, "Список стилей станций"},
      {StationListView, QAccessible::Tree, "Список станций..."},
      {ViewToggleButton, QAccessible::Button, "Стили"},
      {VolumeSlider, QAccessible::Slider, "Громкость"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QAccessibleInterface* accessible = Accessible(c.widgetId == 0 ? MainWindowWidget() : WidgetObject(c.widgetId));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), c.role);
    EXPECT_EQ(Text(accessible, QAccessible::Name), c.name);
  }
}

// The window is named by its title exactly as the title bar shows it.
TEST_F(WindowTest, TheWindowsNameFollowsItsTitle) {
  for (const char* title : {"Радио Тон Два", "a[*]b", ""}) {
    SCOPED_TRACE(title);
    SetTitle(Cp1251(title));
    EXPECT_EQ(Text(Accessible(MainWindowWidget()), QAccessible::Name), title);
  }
}

TEST_F(WindowTest, TheSliderIsNamedAndToldItsPosition) {
  QAccessibleInterface* slider = Accessible(WidgetObject(VolumeSlider));
  EXPECT_EQ(Text(slider, QAccessible::Name), "Громкость");
  QAccessibleValueInterface* value = slider->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->minimumValue().toInt(), 0);
  EXPECT_EQ(value->maximumValue().toInt(), 100);
  for (int position : {50, 0, 100, 37}) {
    SetSliderPosition(position);
    EXPECT_EQ(value->currentValue().toInt(), position);
  }
}

// Each row's accessible description, by the row's text, as the list's accessible children give
// them (the station list's header is one of its children, without a description).
// Read once the views have caught up with the rows, as a screen reader reads them after the
// handler has returned. Without a screen reader the toolkit does not keep its accessible rows up
// to date, so the list's are made anew for each reading.
std::map<std::string, std::string> RowDescriptions(int list) {
  QCoreApplication::processEvents();
  QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Accessible(WidgetObject(list))));
  std::map<std::string, std::string> descriptions;
  QAccessibleInterface* view = Accessible(WidgetObject(list));
  for (int child = 0; child < view->childCount(); ++child) {
    QAccessibleInterface* row = view->child(child);
    if (row != nullptr && row->role() != QAccessible::ColumnHeader) {
      descriptions[Text(row, QAccessible::Name)] = Text(row, QAccessible::Description);
    }
  }
  return descriptions;
}

// The handlers move the loud star by replacing rows; the row that carries it is told, and the one
// that had it is told no more.
TEST_F(WindowTest, TheRowWithTheLoudStarIsToldAsTheActiveOne) {
  using Descriptions = std::map<std::string, std::string>;
  struct Case {
    int list;
    const char* note;
  };
  const Case cases[] = {{GenreListView, "выбран"}, {StationListView, "играет"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ShowList(c.list);
    ClearRows(c.list);
    AppendRows(c.list, {"a", "b", "c"});
    EXPECT_EQ(RowDescriptions(c.list), (Descriptions{{"a", ""}, {"b", ""}, {"c", ""}}));
    ReplaceRow(c.list, 1, "b", LoudStarIcon);
    EXPECT_EQ(RowDescriptions(c.list), (Descriptions{{"a", ""}, {"b", c.note}, {"c", ""}}));
    ReplaceRow(c.list, 1, "b", PlainStarIcon);
    ReplaceRow(c.list, 2, "c", LoudStarIcon);
    EXPECT_EQ(RowDescriptions(c.list), (Descriptions{{"a", ""}, {"b", ""}, {"c", c.note}}));
  }
}

}  // namespace
