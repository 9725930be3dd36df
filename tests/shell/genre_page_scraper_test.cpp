// The genre page scraper on real widgets, against pages served on the directory's host.
#include "directory/genre_page_scraper.h"

#include <cstdio>

#include "shell/cp1251.h"
#include "tests/shell/handler_fixture.h"
#include "tests/shell/watching_server.h"
#include "tests/support/file_bytes.h"
#include "tests/support/generated_server.h"
#include "tests/support/peak_memory.h"

namespace {

using Texts = std::vector<std::string>;

class GenrePageScraper : public PlayerFixture {
 protected:
  void SetUp() override { StartPlayer("Rock\n"); }

  void Load(const std::string& genre) { LoadGenreStations(genre, table_, state_.stationViewShown); }

  Texts Slots(int count) {
    Texts links;
    for (int n = 0; n < count; ++n) links.push_back(StationLink(table_, n));
    return links;
  }
};

struct PageCase {
  const char* name;
  Texts lines;
  Texts titles;
  Texts links;
};

// What each line gives is the line rules' (tests/directory); here, that every entry line makes
// one row with its title and one slot with its link, in page order, empty ones included.
TEST_F(GenrePageScraper, ListsOneRowAndOneLinkPerEntryLine) {
  const std::string entry = "class=\"playbutton clickabletitle\"";
  const std::vector<PageCase> cases = {
      {"entries among other lines",
       {EntryLine("One FM", "http://a/1.pls"), "<p>no entry here</p>", "<a " + entry + " href=\"http://a/n.pls\">x</a>",
        "<a " + entry + " title=\"No Link\">x</a>", EntryLine("Two FM", "http://a/2.pls")},
       {"One FM", "", "No Link", "Two FM"},
       {"http://a/1.pls", "http://a/n.pls", "", "http://a/2.pls"}},
      {"no entry at all", {"<p>nothing</p>", "<a class=\"Playbutton Clickabletitle\" title=\"X\" href=\"y\">"}, {}, {}},
  };
  // A few slots more than any case fills, each from a fresh table, so that a link stored where
  // none belongs shows as well as one missing.
  const int checkedSlots = 6;
  for (const PageCase& c : cases) {
    table_ = CreateStationUrlTable();
    ServeGenrePage(HttpOk(GenrePage(c.lines)));
    Load("Rock");
    EXPECT_EQ(RowTexts(StationListView), c.titles) << c.name;
    Texts links = c.links;
    links.resize(checkedSlots);
    EXPECT_EQ(Slots(checkedSlots), links) << c.name;
    EXPECT_EQ(RowImages(StationListView), std::vector<int>(c.titles.size(), PlainStarIcon)) << c.name;
  }
}

TEST_F(GenrePageScraper, EmptiesTheStationListBeforeTheDownload) {
  ServeGenrePage(HttpOk(GenrePage({EntryLine("A", "http://a/a")})));
  Load("Rock");
  pageServer_.reset();
  Texts seen = {"(not looked at)"};
  WatchingServer page(HttpOk(GenrePage({EntryLine("B", "http://a/b")})),
                      [&seen] { seen = RowTexts(StationListView); }, 80);
  ASSERT_TRUE(page.Listening());
  Load("Jazz");
  ASSERT_TRUE(page.Looked());
  EXPECT_EQ(seen, Texts{});
  EXPECT_EQ(RowTexts(StationListView), Texts{"B"});
}

TEST_F(GenrePageScraper, RequestsTheGenrePageByteForByte) {
  ServeGenrePage(HttpOk(GenrePage({})));
  Load("Easy Listening");
  EXPECT_EQ(GenreRequest(),
            "GET /radio/Easy Listening HTTP/1.1\r\nAccept: */*\r\nHost: www.shoutcast.com\r\n"
            "Connection: close\r\n\r\n");
  EXPECT_EQ(ReadFileBytes("Temp.txt"), GenrePage({}));
}

TEST_F(GenrePageScraper, EveryEntryOfALongPageKeepsItsLink) {
  Texts lines, titles, links;
  for (int n = 0; n < 40; ++n) {
    titles.push_back("Station " + std::to_string(n));
    links.push_back("http://a/" + std::to_string(n) + ".pls");
    lines.push_back(EntryLine(titles.back(), links.back()));
  }
  ServeGenrePage(HttpOk(GenrePage(lines)));
  Load("Rock");
  EXPECT_EQ(RowTexts(StationListView), titles);
  EXPECT_EQ(Slots(40), links);
}

TEST_F(GenrePageScraper, AShorterGenreLeavesTheHigherSlotsAsTheyWere) {
  ServeGenrePage(HttpOk(GenrePage({EntryLine("A", "http://a/a"), EntryLine("B", "http://a/b"),
                                   EntryLine("C", "http://a/c")})));
  Load("Rock");
  ServeGenrePage(HttpOk(GenrePage({EntryLine("D", "http://a/d")})));
  Load("Jazz");
  EXPECT_EQ(RowTexts(StationListView), Texts{"D"});
  EXPECT_EQ(Slots(3), (Texts{"http://a/d", "http://a/b", "http://a/c"}));
}

TEST_F(GenrePageScraper, AFailedDownloadShowsAnEmptyListAndLeavesTheOldPage) {
  ServeGenrePage(HttpOk(GenrePage({EntryLine("A", "http://a/a")})));
  Load("Rock");
  const auto oldPage = ReadFileBytes("Temp.txt");
  ServeGenrePage("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  SetWidgetHidden(StationListView, 1);
  SetWidgetHidden(GenreListView, 0);
  state_.stationViewShown = 0;
  Load("Nothing");
  EXPECT_EQ(RowTexts(StationListView), Texts{});
  EXPECT_EQ(ReadFileBytes("Temp.txt"), oldPage);
  EXPECT_EQ(StationLink(table_, 0), "http://a/a");
  EXPECT_TRUE(Visible(StationListView));
  EXPECT_FALSE(Visible(GenreListView));
  EXPECT_EQ(state_.stationViewShown, 1);
}

TEST_F(GenrePageScraper, ANoServerAtAllStillShowsTheStationList) {
  Load("Rock");  // nothing listens on the directory's host
  EXPECT_EQ(RowTexts(StationListView), Texts{});
  EXPECT_TRUE(Visible(StationListView));
  EXPECT_EQ(state_.stationViewShown, 1);
}

// A page that is one entry line of 600 MB (just past 2^29 bytes, where a text grown by doubling
// held 1.8 times its size) is scanned with the line held once: the peak resident memory of the
// whole step, download and scan, stays within the line's size and 5 % more, plus 64 MiB for
// the widgets. Measured: 1.00 times the line.
TEST_F(GenrePageScraper, AOneLinePageIsHeldOnce) {
  constexpr uint64_t Pieces = 600;
  constexpr size_t Piece = 1000000;
  const std::string entry = EntryLine("Long", "http://a/l.pls");
  const uint64_t lineSize = entry.size() + Pieces * Piece;
  GeneratedServer server({"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(lineSize) +
                              "\r\n\r\n",
                          entry, std::string(Piece, 'x'), Pieces, ""},
                         80);
  ASSERT_TRUE(server.Listening());
  ASSERT_TRUE(ResetPeakResident());
  uint64_t before = PeakResident();
  Load("Rock");
  uint64_t peak = PeakResident() - before;
  server.Stop();
  EXPECT_EQ(RowTexts(StationListView), Texts{"Long"});
  EXPECT_EQ(Slots(1), Texts{"http://a/l.pls"});
  std::printf("scanning a %llu-byte line peaked %llu bytes above the start\n",
              static_cast<unsigned long long>(lineSize), static_cast<unsigned long long>(peak));
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's own bookkeeping grows with the line
  EXPECT_LE(peak, lineSize + lineSize / 20 + (uint64_t{64} << 20)) << "peaked at " << peak << " bytes";
#endif
}

}  // namespace
