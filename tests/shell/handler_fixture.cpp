/*
 * Starts a player in a temporary working directory, drives it with mouse events and reads back
 * what its widgets, window title and page server show. A test calls StartPlayer first, then
 * ServeGenrePage before an action that downloads. Each mouse action ends by draining the event
 * queue through HandleEvent, so its effects on the shared state, link table and stream player can
 * be checked as soon as it returns. The page builders make the text such a server sends.
 */
#include "tests/shell/handler_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QTest>

#include "shell/genre_file.h"
#include "shell/player_handlers.h"
#include "shell/qt/window_access.h"
#include "shell/qt/window_row_icons.h"
#include "tests/audio/sound_capture.h"
#include "tests/support/file_bytes.h"

namespace {

QAbstractItemView* ListView(int list) { return static_cast<QAbstractItemView*>(WidgetObject(list)); }

void CopyShippedFile(const std::string& name) {
  auto bytes = ReadFileBytes(std::string(EFIRATOR_DATA_DIR) + "/" + name);
  ASSERT_TRUE(bytes) << "shipped " << name << " missing";
  ASSERT_TRUE(WriteFileBytes(name, *bytes));
}

}  // namespace

std::string HttpOk(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// Title and link go in unescaped, so a double quote in either would end its attribute early.
std::string EntryLine(const std::string& title, const std::string& link) {
  return "<a class=\"playbutton clickabletitle\" name=\"" + title + "\" href=\"" + link + "\" title=\"" + title +
         "\">" + title + "</a>";
}

std::string GenrePage(const std::vector<std::string>& lines) {
  std::string page = "<!DOCTYPE html>\r\n<html><head><title>Stations</title></head>\r\n<body>\r\n";
  for (const std::string& line : lines) page += "<div class=\"row\">\r\n" + line + "\r\n</div>\r\n";
  return page + "</body></html>\r\n";
}

int RowImage(int list, int row) {
  QAbstractItemView* view = ListView(list);
  QIcon icon = view->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
  // An empty icon is sorted out before the keys are compared: its key is 0, which would equal that
  // of a row icon that failed to load.
  if (icon.isNull()) return -1;
  if (icon.cacheKey() == RowIcon(PlainStarIcon).cacheKey()) return PlainStarIcon;
  if (icon.cacheKey() == RowIcon(LoudStarIcon).cacheKey()) return LoudStarIcon;
  return -1;
}

void PlayerFixture::StartPlayer(const char* genreFile) {
  ASSERT_TRUE(workingDirectory_.Ready()) << workingDirectory_.Error();
  // An empty string still writes a file, of zero bytes; only null leaves it out.
  if (genreFile != nullptr) {
    ASSERT_TRUE(WriteFileBytes("стили.txt", genreFile));
  }
  CopyShippedFile("star.ico");
  CopyShippedFile("star_loud.ico");
  // The sound goes to a file, so that a test can hear it. The output is open from then on, and
  // the program's own InitOutput below finds it so.
  ASSERT_TRUE(StartCapture());
  // The start-up of the program, as far as it concerns the shell.
  StartWindowSystem();
  // The window comes first: the genre file fills its list, and InitOutput takes its system handle.
  OpenPlayerWindow();
  LoadGenreFile();
  InitOutput(player_, MainWindowSystemHandle());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MainWindowWidget()));
}

void PlayerFixture::TearDown() {
  if (pageServer_) pageServer_->Stop();
  ReleaseWindow();
  SoundStreamFree(player_.streamHandle);
}

void PlayerFixture::HandleQueuedEvents() {
  // Qt has to deliver its input first, as that is what fills the queue. Events queued while one is
  // handled are taken by the same loop.
  QApplication::processEvents();
  Event event;
  while (TakePendingEvent(event)) HandleEvent(event, state_, table_, player_);
}

void PlayerFixture::DoubleClickRow(int list, int row) {
  ASSERT_LT(row, ListView(list)->model()->rowCount());
  DoubleClickAt(Viewport(list), Qt::LeftButton, RowCentre(list, row));
  HandleQueuedEvents();
}

void PlayerFixture::DoubleClickEmptySpace(int list) {
  QPoint spot = EmptySpot(list);
  ASSERT_FALSE(ListView(list)->indexAt(spot).isValid()) << "the spot holds a row";
  DoubleClickAt(Viewport(list), Qt::LeftButton, spot);
  HandleQueuedEvents();
}

void PlayerFixture::PressToggleButton() {
  QTest::mouseClick(WidgetObject(ViewToggleButton), Qt::LeftButton);
  HandleQueuedEvents();
}

void PlayerFixture::ServeGenrePage(const std::string& response) {
  // The old server must give up port 80 here, because make_unique builds the new one before the
  // assignment destroys the old.
  if (pageServer_) pageServer_->Stop();
  loopback::ServerOptions options;
  options.port = 80;
  pageServer_ = std::make_unique<loopback::ScriptedServer>(
      std::vector<loopback::Step>{loopback::Write(response)}, options);
  ASSERT_TRUE(pageServer_->Listening()) << pageServer_->Error();
}

std::string PlayerFixture::GenreRequest() {
  if (!pageServer_) return {};
  const auto& served = pageServer_->Finish();
  return served.empty() ? std::string() : served.front().received;
}

std::vector<int> RowImages(int list) {
  std::vector<int> images;
  for (int row = 0; row < ListView(list)->model()->rowCount(); ++row) images.push_back(RowImage(list, row));
  return images;
}

std::string WindowTitle() {
  SystemTitle title = WindowSystemTitle();
  // When the two titles differ, the result holds both, so a comparison with the expected title
  // fails and prints them.
  return title.netWmName == title.wmName ? title.netWmName : "(the two differ) " + testing::PrintToString(title);
}

bool Visible(int widgetId) { return WidgetObject(widgetId)->isVisible(); }
