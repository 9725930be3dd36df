// The window and its widgets as start-up leaves them, and what the close box does.
#include <QAbstractItemView>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include "shell/cp1251.h"
#include "shell/qt/window_access.h"
#include "tests/shell/qt/window_test_support.h"

namespace {

// The minimum and maximum share the width of 400, so the height alone can change, between 235 and
// 730.
TEST_F(WindowTest, TheWindowHasItsSizeBoundsTitleAndPlace) {
  QWidget* window = MainWindowWidget();
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(WindowSystemTitle(), (SystemTitle{"Эфиратор", "Эфиратор"}));
  EXPECT_EQ(window->size(), QSize(400, 500));
  EXPECT_EQ(window->minimumSize(), QSize(400, 235));
  EXPECT_EQ(window->maximumSize(), QSize(400, 730));
  // What the window system is told, as client sizes.
  EXPECT_EQ(window->windowHandle()->minimumSize(), QSize(400, 235));
  EXPECT_EQ(window->windowHandle()->maximumSize(), QSize(400, 730));
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The frame's centre is compared, not the client area's, so the title bar and borders count
  // towards the position.
  EXPECT_EQ(window->frameGeometry().center(), screen.center());
}

TEST_F(WindowTest, TheWindowOffersNoMaximise) {
  Qt::WindowFlags flags = MainWindowWidget()->windowFlags();
  // CustomizeWindowHint switches off Qt's default title bar hints, so the wanted ones are set
  // explicitly and maximise can be left out.
  for (Qt::WindowType flag : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                              Qt::WindowCloseButtonHint, Qt::CustomizeWindowHint}) {
    EXPECT_TRUE(flags.testFlag(flag)) << flag;
  }
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(WindowTest, TheWindowHasTheButtonFaceLookAndItsOwnIcon) {
  QWidget* window = MainWindowWidget();
  EXPECT_TRUE(window->autoFillBackground());
  // Both colours come from the window's own palette, so the check does not depend on the desktop's
  // colours.
  EXPECT_EQ(window->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(window->font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  QIcon icon = window->windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
  EXPECT_NE(MainWindowSystemHandle(), 0u);
}

// The window system shows the text exactly: nothing filled in for an empty one, and no
// placeholder taken out.
TEST_F(WindowTest, SetTitleShowsTheTextExactly) {
  // In a QWidget title "[*]" marks the place of the modified sign and "[*][*]" stands for a
  // literal one, so single, doubled and mixed forms are tried.
  const char* const cases[] = {"Радио Ёж", "", "Hits [*] FM", "[*]", "[*][*] x [*]", "Latin", " "};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    SetTitle(Cp1251(text));
    EXPECT_EQ(WindowSystemTitle(), (SystemTitle{text, text}));
  }
}

// No title bar shows more than a few hundred characters: a title of up to 1024 stays exact, and
// of a longer one the window system is given the first 1024 and "…".
TEST_F(WindowTest, SetTitleGivesTheWindowSystemTheBeginningOfAnAbsurdTitle) {
  const std::string letter = "Ж";  // one byte in Windows-1251, two in UTF-8
  auto letters = [&letter](size_t count) {
    std::string text;
    for (size_t n = 0; n < count; ++n) text += letter;
    return text;
  };
  const std::string cut = letters(1024) + "…";
  const struct {
    size_t length;
    std::string shown;
  } cases[] = {{1024, letters(1024)}, {1025, cut}, {1000000, cut}};
  // The limit counts characters, not UTF-8 bytes: 1024 letters pass whole although they take 2048
  // bytes, and 1025 come out as 1024 letters and the ellipsis, 2051 bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    SetTitle(std::string(c.length, Cp1251(letter)[0]));
    EXPECT_EQ(WindowSystemTitle(), (SystemTitle{c.shown, c.shown}));
  }
}

struct WidgetCase {
  int id;
  QRect geometry;
};

TEST_F(WindowTest, TheWidgetsStandWhereTheyBelongInIdOrder) {
  // The two lists share one rectangle, 5 to 395 across and 30 to 495 down, so they cover each
  // other and hiding one is what brings the other into view. The order of the entries matters too:
  // entry i has to be child i of the window.
  const WidgetCase cases[] = {
      {GenreListView, {5, 30, 390, 465}},
      {StationListView, {5, 30, 390, 465}},
      {ViewToggleButton, {10, 5, 70, 20}},
      {VolumeSlider, {170, 5, 220, 20}},
  };
  QObjectList children = MainWindowWidget()->children();
  for (size_t i = 0; i < std::size(cases); ++i) {
    QWidget* widget = WidgetObject(cases[i].id);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), cases[i].geometry) << cases[i].id;
    EXPECT_EQ(children.indexOf(widget), static_cast<int>(i)) << cases[i].id;
  }
  EXPECT_EQ(WidgetObject(0), nullptr);
  EXPECT_EQ(WidgetObject(5), nullptr);
}

TEST_F(WindowTest, TheListsAreBuiltAlikeInTheirOwnModes) {
  for (int list : {GenreListView, StationListView}) {
    auto* view = static_cast<QAbstractItemView*>(WidgetObject(list));
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection) << list;
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers) << list;
    EXPECT_EQ(view->dragDropMode(), QAbstractItemView::NoDragDrop) << list;
    EXPECT_EQ(view->frameShadow(), QFrame::Sunken) << list;
    EXPECT_EQ(view->iconSize(), QSize(16, 16)) << list;
  }
  // The lists are different Qt classes, so what they have in common is checked through
  // QAbstractItemView above, and the rest through each one's own type.
  auto* genres = static_cast<QListView*>(WidgetObject(GenreListView));
  EXPECT_EQ(genres->viewMode(), QListView::ListMode);
  EXPECT_EQ(genres->flow(), QListView::TopToBottom);
  EXPECT_TRUE(genres->isWrapping());
  auto* stations = static_cast<QTreeView*>(WidgetObject(StationListView));
  EXPECT_FALSE(stations->isHeaderHidden());
  EXPECT_FALSE(stations->rootIsDecorated());
  EXPECT_FALSE(stations->isSortingEnabled());
  EXPECT_EQ(stations->model()->headerData(0, Qt::Horizontal).toString(), QString("Список станций..."));
  EXPECT_EQ(stations->columnWidth(0), 350);
}

// Rows flow from top to bottom and continue in a further column to the right.
TEST_F(WindowTest, TheGenreListWrapsIntoFurtherColumns) {
  // A distance of exactly one 350-pixel column puts row 59 in the second column, so a column has
  // to hold between 30 and 59 rows. A row height outside that range needs another row count here.
  for (int row = 0; row < 60; ++row) InsertRow(GenreListView, -1, "genre", PlainStarIcon);
  EXPECT_EQ(RowCentre(GenreListView, 1).x(), RowCentre(GenreListView, 0).x());
  EXPECT_GT(RowCentre(GenreListView, 1).y(), RowCentre(GenreListView, 0).y());
  EXPECT_EQ(RowCentre(GenreListView, 59).x() - RowCentre(GenreListView, 0).x(), 350);
}

TEST_F(WindowTest, TheButtonAndTheSliderAreSetUp) {
  auto* button = static_cast<QPushButton*>(WidgetObject(ViewToggleButton));
  EXPECT_EQ(button->text(), QString("Стили"));
  auto* slider = static_cast<QSlider*>(WidgetObject(VolumeSlider));
  EXPECT_EQ(slider->orientation(), Qt::Horizontal);
  EXPECT_EQ(slider->minimum(), 0);
  EXPECT_EQ(slider->maximum(), 100);
  EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);
  EXPECT_EQ(slider->tickInterval(), 1);
}

TEST_F(WindowTest, SetWidgetHiddenHidesAndShowsEachWidget) {
  for (int id : {GenreListView, StationListView, ViewToggleButton, VolumeSlider}) {
    // isVisible also depends on the window being shown, which SetUp has waited for. Showing the
    // widget again before the next turn keeps the cases independent.
    SetWidgetHidden(id, 1);
    EXPECT_FALSE(WidgetObject(id)->isVisible()) << id;
    SetWidgetHidden(id, 0);
    EXPECT_TRUE(WidgetObject(id)->isVisible()) << id;
  }
  SetWidgetHidden(42, 1);  // no such widget: nothing
}

// Tab and Shift+Tab go round the visible widgets in the order of their ids.
TEST_F(WindowTest, TabMovesTheFocusThroughTheVisibleWidgetsInIdOrder) {
  QWidget* window = MainWindowWidget();
  // Qt reports a focus widget only while one of its windows is active, so without this wait
  // focusWidget could be null when the keys are sent.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  for (int shown : {GenreListView, StationListView}) {
    SCOPED_TRACE(shown);
    ShowList(shown);
    // The list shown comes first and last, so the third Tab has to wrap round from the slider, and
    // the hidden list has to be skipped.
    const std::vector<int> forward = {shown, ViewToggleButton, VolumeSlider, shown};
    WidgetObject(shown)->setFocus();
    for (size_t i = 1; i < forward.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), WidgetObject(forward[i])) << i;
    }
    // The loop ends with the focus back on the list, so one step backwards has to wrap to the
    // slider.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), WidgetObject(VolumeSlider));
  }
}

TEST_F(WindowTest, TheCloseBoxOnlyAsksAndTheWindowStays) {
  QWidget* window = MainWindowWidget();
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  // The request concerns no widget, so the two fields that carry the widget id and the type in a
  // widget event are 0.
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{CloseRequest, 0, 0}}));
}

TEST_F(WindowTest, ReleaseWindowLeavesNothingBehind) {
  AppendRows(GenreListView, {"a"});
  // This leaves a close request in the queue, so that the check below shows ReleaseWindow dropping
  // pending events as well as the widgets.
  MainWindowWidget()->close();
  ReleaseWindow();
  EXPECT_EQ(MainWindowWidget(), nullptr);
  EXPECT_EQ(WidgetObject(GenreListView), nullptr);
  Event event;
  EXPECT_FALSE(TakePendingEvent(event));
  // The procedures stay harmless without a window.
  InsertRow(GenreListView, -1, "a", PlainStarIcon);
  EXPECT_EQ(RowText(GenreListView, 0), "");
  EXPECT_EQ(SelectedRow(GenreListView), -1);
  SetSliderPosition(3);
  EXPECT_EQ(SliderPosition(), 0);
  // And a new window can be opened again.
  OpenMainWindow();
  // The widgets are children of the window, so it has to be open first. TearDown releases this
  // second window.
  CreateWidgets();
  EXPECT_NE(WidgetObject(VolumeSlider), nullptr);
}

// Grid lines in the button-face colour at every row boundary down to the bottom, below the
// last row too, and at the right edge of the column.
TEST_F(WindowTest, GridLinesAreDrawnOverTheLists) {
  for (int list : {GenreListView, StationListView}) {
    SCOPED_TRACE(list);
    ShowList(list);
    ClearRows(list);
    AppendRows(list, {"a", "b"});
    auto* view = static_cast<QAbstractItemView*>(WidgetObject(list));
    QRect first = view->visualRect(view->model()->index(0, 0));
    int pitch = first.height();
    QImage image = view->viewport()->grab().toImage();
    QColor line = view->palette().color(QPalette::Button);
    QColor base = view->palette().color(QPalette::Base);
    int x = 20;
    // A line lies on the last pixel row of each list row. With a top of 0 and a pitch of 17 the
    // boundaries are 16, 33, 50 and so on, past the two filled rows down to the bottom of the
    // view.
    for (int boundary = first.top() + pitch - 1; boundary < image.height(); boundary += pitch) {
      EXPECT_EQ(image.pixelColor(x, boundary), line) << boundary;
      // The background is sampled only from the third row on, because icon or text may cover x =
      // 20 in the two filled rows. With a pitch of 17, boundaries 16 and 33 are not above 34; 50
      // is, and the sample is taken at 42, in the middle of the empty third row.
      if (boundary > first.top() + 2 * pitch) {
        EXPECT_EQ(image.pixelColor(x, boundary - pitch / 2), base) << boundary;
      }
    }
    // Pixel 349 is the last one of a 350-pixel column that starts at 0. It is checked at the top,
    // middle and bottom, and its left neighbour shows that the line is one pixel wide.
    for (int y : {0, image.height() / 2, image.height() - 1}) EXPECT_EQ(image.pixelColor(349, y), line) << y;
    EXPECT_EQ(image.pixelColor(348, image.height() / 2), base);
  }
}

}  // namespace
