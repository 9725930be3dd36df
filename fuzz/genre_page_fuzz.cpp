// LoadGenreStations over any page, on the real widgets: never a crash, the station list is
// the visible one afterwards, and it holds exactly one row per line with the entry marker,
// titled by it, each with its link in the table. Runs in a private network where the
// directory's host is loopback, so the page is served on 127.0.0.1:80.
#include <QAbstractItemView>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "directory/genre_page_scraper.h"
#include "directory/socket_layer.h"
#include "directory/text_ops.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/line_rules.h"
#include "fuzz/scratch_directory.h"
#include "fuzz/served_bytes.h"
#include "shell/qt/window_access.h"

namespace {

constexpr std::string_view Head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
constexpr uint16_t DirectoryPort = 80;

StationUrlTable table = CreateStationUrlTable();

int StationRows() {
  auto* view = qobject_cast<QAbstractItemView*>(WidgetObject(StationListView));
  return view->model()->rowCount();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  StartSocketLayer();
  EnterScratchDirectory();
  StartWindowSystem();
  LoadRowIcons();
  OpenMainWindow();
  CreateWidgets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  ServedBytes served = TakeServedBytes(input, Head);
  loopback::ScriptedServer server(served.script, FuzzServerOptions(DirectoryPort));
  Require(server.Listening(), "the directory's port can be had (run in tests/support/in-private-net)");
  int stationViewShown = 0;
  LoadGenreStations("Rock", table, stationViewShown);
  server.Finish();

  Require(stationViewShown == 1 && WidgetObject(StationListView)->isVisibleTo(MainWindowWidget()) &&
              !WidgetObject(GenreListView)->isVisibleTo(MainWindowWidget()),
          "the station list is the visible one");
  int entries = 0;
  for (const std::string& line : LinesByTheRules(std::string_view(served.bytes).substr(Head.size()))) {
    if (line.find("playbutton clickabletitle") == std::string::npos) continue;
    Require(RowText(StationListView, entries) == ExtractBetween(line, "title=\"", "\""),
            "each entry's title is its row's text");
    Require(StationLink(table, entries) == ExtractBetween(line, "href=\"", "\""),
            "each entry's link is in its slot");
    ++entries;
  }
  Require(StationRows() == entries, "one row per entry line");
  return 0;
}
