// LoadGenreStations over any page, on the real widgets: never a crash, the station list is
// the visible one afterwards, and it holds exactly one row per line with the entry marker of the
// page as far as it arrived, titled by it, each with its link in the table. Runs in a private
// network where the directory's host is loopback, so the page is served on 127.0.0.1:80.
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

// Whether the station list and the table hold exactly the entries of the page: one row per
// line with the entry marker, titled by it, with its link in its slot.
bool ListsEntriesOf(std::string_view page) {
  int entries = 0;
  for (const std::string& line : LinesByTheRules(page)) {
    if (line.find("playbutton clickabletitle") == std::string::npos) continue;
    if (RowText(StationListView, entries) != ExtractBetween(line, "title=\"", "\"") ||
        StationLink(table, entries) != ExtractBetween(line, "href=\"", "\"")) {
      return false;
    }
    ++entries;
  }
  return StationRows() == entries;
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
  // The head gives no length, so the page is read to silence and may end at any pause.
  bool fromOne = false;
  for (std::string_view page : BodiesAsFarAsPieces(served, Head.size())) {
    fromOne = fromOne || ListsEntriesOf(page);
  }
  Require(fromOne, "one row per entry line, titled by it, with its link in its slot");
  return 0;
}
