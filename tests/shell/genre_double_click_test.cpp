// The genre double-click on real widgets: which page is fetched and where the loud star goes.
#include "shell/cp1251.h"
#include "tests/shell/handler_fixture.h"

namespace {

using Texts = std::vector<std::string>;
using Images = std::vector<int>;

constexpr int Plain = PlainStarIcon;
constexpr int Loud = LoudStarIcon;

const Texts Genres = {"Blues", "Jazz", "Rock"};

// Without a CRLF, find returns npos and substr keeps the whole text, so an empty request stays
// empty and fails the comparison instead of throwing.
std::string RequestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

class GenreDoubleClick : public PlayerFixture {
 protected:
  void SetUp() override { StartPlayer("Blues\r\nJazz\r\nRock\r\n"); }

  // One double-click, with a page of one station served for it; the request line it sent.
  std::string DoubleClickGenre(int row) {
    // The server has to listen before the click, because handling the click downloads the page.
    // Each call sets up a fresh server, since one answers a single download.
    ServeGenrePage(HttpOk(GenrePage({EntryLine("Station", "http://a/s.pls")})));
    // A negative row stands for a click beside the rows; DoubleClickRow checks only the upper
    // bound and would let it through.
    if (row < 0)
      DoubleClickEmptySpace(GenreListView);
    else
      DoubleClickRow(GenreListView, row);
    return RequestLine(GenreRequest());
  }

  // The toggle flips whichever list is showing, so it is pressed only while the stations are up. A
  // failed ASSERT leaves just this helper, and the calling test goes on.
  void ShowGenres() {
    if (state_.stationViewShown) PressToggleButton();
    ASSERT_TRUE(Visible(GenreListView));
  }

  void ExpectGenreRows(const Images& images) {
    EXPECT_EQ(RowTexts(GenreListView), Genres);
    EXPECT_EQ(RowImages(GenreListView), images);
  }
};

TEST_F(GenreDoubleClick, FirstGenreGetsTheLoudStarAndItsStationsShow) {
  ExpectGenreRows({Plain, Plain, Plain});
  EXPECT_EQ(DoubleClickGenre(1), "GET /radio/Jazz HTTP/1.1");
  ExpectGenreRows({Plain, Loud, Plain});
  EXPECT_EQ(state_.currentGenreIndex, 1);
  EXPECT_EQ(state_.currentGenreText, "Jazz");
  EXPECT_EQ(RowTexts(StationListView), Texts{"Station"});
  EXPECT_TRUE(Visible(StationListView));
  EXPECT_FALSE(Visible(GenreListView));
  EXPECT_EQ(state_.stationViewShown, 1);
}

TEST_F(GenreDoubleClick, AnotherGenreTakesTheLoudStarOver) {
  DoubleClickGenre(1);
  ShowGenres();
  EXPECT_EQ(DoubleClickGenre(2), "GET /radio/Rock HTTP/1.1");
  // Row 1 was loud after the first load; comparing the whole list shows that it went back to plain
  // as well as that row 2 turned loud.
  ExpectGenreRows({Plain, Plain, Loud});
  EXPECT_EQ(state_.currentGenreIndex, 2);
}

TEST_F(GenreDoubleClick, TheActiveGenreAgainFetchesTheColumnTitleAndStaysActive) {
  // The title is expected in CP1251, one byte per Cyrillic letter, with its spaces left unescaped
  // in the request line.
  const std::string columnTitleRequest = "GET /radio/" + Cp1251("Список стилей станций") + " HTTP/1.1";
  DoubleClickGenre(0);
  ShowGenres();
  EXPECT_EQ(DoubleClickGenre(0), columnTitleRequest);
  ExpectGenreRows({Loud, Plain, Plain});
  EXPECT_EQ(state_.currentGenreIndex, 0);
  EXPECT_EQ(state_.currentGenreText, "Blues");
  EXPECT_TRUE(Visible(StationListView));

  ShowGenres();
  // A click on no row ends like one on the active genre: the same request goes out, and index 0
  // and its star survive.
  EXPECT_EQ(DoubleClickGenre(-1), columnTitleRequest);
  ExpectGenreRows({Loud, Plain, Plain});
  EXPECT_EQ(state_.currentGenreIndex, 0);
}

TEST_F(GenreDoubleClick, EmptySpaceBeforeAnyGenreChangesNoRow) {
  EXPECT_EQ(DoubleClickGenre(-1), "GET /radio/" + Cp1251("Список стилей станций") + " HTTP/1.1");
  ExpectGenreRows({Plain, Plain, Plain});
  // With no genre activated yet the index is -2, which matches no row, so no star is set.
  EXPECT_EQ(state_.currentGenreIndex, -2);
  EXPECT_EQ(RowTexts(StationListView), Texts{"Station"});
  EXPECT_TRUE(Visible(StationListView));
}

TEST_F(GenreDoubleClick, TheToggleBringsTheGenresBackAfterALoad) {
  PressToggleButton();  // before any load: the empty station list
  EXPECT_TRUE(Visible(StationListView));
  EXPECT_EQ(RowTexts(StationListView), Texts{});
  PressToggleButton();
  EXPECT_TRUE(Visible(GenreListView));
  DoubleClickGenre(2);
  EXPECT_TRUE(Visible(StationListView));
  PressToggleButton();
  EXPECT_TRUE(Visible(GenreListView));
  EXPECT_FALSE(Visible(StationListView));
  EXPECT_EQ(state_.stationViewShown, 0);
}

class EmptyGenreList : public GenreDoubleClick {
 protected:
  // Replaces the base SetUp without calling it, so the player starts once, here with no genre
  // file.
  void SetUp() override { StartPlayer(nullptr); }
};

TEST_F(EmptyGenreList, ADoubleClickTakesTheNoSelectionPath) {
  EXPECT_EQ(RowTexts(GenreListView), Texts{});
  EXPECT_EQ(DoubleClickGenre(-1), "GET /radio/" + Cp1251("Список стилей станций") + " HTTP/1.1");
  EXPECT_EQ(RowTexts(GenreListView), Texts{});
  EXPECT_EQ(state_.currentGenreIndex, -2);
  EXPECT_TRUE(Visible(StationListView));
}

}  // namespace
