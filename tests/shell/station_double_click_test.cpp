// The station double-click and the slider event on real widgets: which playlist is resolved,
// what is played, the window title and where the loud star goes.

#include <QSlider>
#include <QTest>
#include <numbers>

#include "shell/cp1251.h"
#include "shell/qt/window_access.h"
#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/audio/tone_analysis.h"
#include "tests/shell/handler_fixture.h"
#include "tests/shell/watching_server.h"

namespace {

using Texts = std::vector<std::string>;
using Images = std::vector<int>;

constexpr int Plain = PlainStarIcon;
constexpr int Loud = LoudStarIcon;

constexpr double FullToneRms = 0.5 / std::numbers::sqrt2;  // the fixtures' tone at volume 1.0
constexpr double HeardWithin = 0.15;  // seconds after a call by which its effect is in the sound

// Nothing listens there, so every stream fails to open at once.
std::string StreamUrl(int n) { return "http://127.0.0.1:9/stream" + std::to_string(n); }

std::string Playlist(int n) {
  return "[playlist]\r\nnumberofentries=1\r\nFile1=" + StreamUrl(n) + "\r\nTitle1=Station\r\n";
}

// One server per station, each serving its playlist to every request.
struct PlaylistServers {
  explicit PlaylistServers(int count) {
    loopback::ServerOptions options;
    options.connections = 4;
    for (int n = 0; n < count; ++n)
      servers.push_back(std::make_unique<loopback::ScriptedServer>(
          std::vector<loopback::Step>{loopback::Write(HttpOk(Playlist(n)))}, options));
  }
  std::string Link(int n) const { return servers[static_cast<size_t>(n)]->Url("/listen.pls"); }
  // How many playlist downloads station n's server saw; it serves no more afterwards.
  size_t Requests(int n) const {
    servers[static_cast<size_t>(n)]->Stop();
    return servers[static_cast<size_t>(n)]->Finish().size();
  }
  std::vector<std::unique_ptr<loopback::ScriptedServer>> servers;
};

class StationDoubleClick : public PlayerFixture {
 protected:
  void SetUp() override {
    StartPlayer("Rock\nJazz\n");
    LoadStations({"One", "Two", ""});
  }

  // A genre load that lists these titles, each with a playlist server of its own.
  void LoadStations(const Texts& titles) {
    playlists_ = std::make_unique<PlaylistServers>(static_cast<int>(titles.size()));
    std::vector<std::string> lines;
    for (size_t n = 0; n < titles.size(); ++n) lines.push_back(EntryLine(titles[n], playlists_->Link(static_cast<int>(n))));
    ServeGenrePage(HttpOk(GenrePage(lines)));
    if (state_.stationViewShown) PressToggleButton();
    DoubleClickRow(GenreListView, 0);
    ASSERT_EQ(RowTexts(StationListView), titles);
  }

  std::unique_ptr<PlaylistServers> playlists_;
};

TEST_F(StationDoubleClick, PlaysTheStationAndTitlesTheWindowEvenWhenTheStreamFails) {
  EXPECT_EQ(WindowTitle(), "Эфиратор");
  DoubleClickRow(StationListView, 1);
  EXPECT_EQ(player_.streamUrl, StreamUrl(1));
  EXPECT_EQ(player_.streamHandle, 0u);
  EXPECT_EQ(WindowTitle(), "Two");
  EXPECT_EQ(RowImages(StationListView), (Images{Plain, Loud, Plain}));
  EXPECT_EQ(RowTexts(StationListView), (Texts{"One", "Two", ""}));
  EXPECT_EQ(state_.currentStationIndex, 1);
  EXPECT_EQ(state_.currentStationTitle, "Two");
}

// The window system shows the row's text exactly: empty stays empty, "[*]" stays.
TEST_F(StationDoubleClick, TheWindowTitleIsTheRowTextExactly) {
  const char* const titles[] = {"", "Hits [*] FM", "Радио Ёж"};
  LoadStations({Cp1251(titles[0]), Cp1251(titles[1]), Cp1251(titles[2])});
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    DoubleClickRow(StationListView, row);
    EXPECT_EQ(player_.streamUrl, StreamUrl(row));
    EXPECT_EQ(WindowTitle(), titles[row]);
    Images loudOnly(3, Plain);
    loudOnly[static_cast<size_t>(row)] = Loud;
    EXPECT_EQ(RowImages(StationListView), loudOnly);
  }
}

TEST_F(StationDoubleClick, TheLoudStarLeavesTheOldStationBeforeTheNewOneResolves) {
  DoubleClickRow(StationListView, 0);
  Images seen;
  WatchingServer watcher(HttpOk(Playlist(7)), [&seen] { seen = RowImages(StationListView); });
  ASSERT_TRUE(watcher.Listening());
  StoreStationLink(table_, 1, watcher.Url("/watched.pls"));
  DoubleClickRow(StationListView, 1);
  ASSERT_TRUE(watcher.Looked());
  EXPECT_EQ(seen, (Images{Plain, Plain, Plain}));
  EXPECT_EQ(RowImages(StationListView), (Images{Plain, Loud, Plain}));
  EXPECT_EQ(player_.streamUrl, StreamUrl(7));
}

TEST_F(StationDoubleClick, TheActiveStationAgainIsOpenedAnewAndStaysActive) {
  DoubleClickRow(StationListView, 1);
  DoubleClickRow(StationListView, 1);  // the replace has just cleared its selection
  EXPECT_EQ(WindowTitle(), "Two");
  EXPECT_EQ(RowImages(StationListView), (Images{Plain, Loud, Plain}));
  EXPECT_EQ(RowTexts(StationListView), (Texts{"One", "Two", ""}));
  EXPECT_EQ(state_.currentStationIndex, 1);

  DoubleClickEmptySpace(StationListView);
  EXPECT_EQ(state_.currentStationIndex, 1);
  EXPECT_EQ(RowImages(StationListView), (Images{Plain, Loud, Plain}));
  EXPECT_EQ(playlists_->Requests(1), 3u);  // each double-click resolved the playlist anew
}

TEST_F(StationDoubleClick, EmptySpaceWithNoActiveStationPlaysNothing) {
  DoubleClickEmptySpace(StationListView);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(playlists_->Requests(n), 0u) << n;
  EXPECT_EQ(player_.streamUrl, "");
  EXPECT_EQ(WindowTitle(), "Эфиратор");
  EXPECT_EQ(state_.currentStationIndex, -2);
  EXPECT_EQ(RowImages(StationListView), (Images{Plain, Plain, Plain}));
  EXPECT_EQ(RowTexts(StationListView), (Texts{"One", "Two", ""}));
}

TEST_F(StationDoubleClick, AGenreLoadForgetsTheActiveStationButNotTheTitle) {
  DoubleClickRow(StationListView, 2);
  DoubleClickRow(StationListView, 1);
  LoadStations({"New A", "New B"});
  EXPECT_EQ(state_.currentStationIndex, -2);
  EXPECT_EQ(WindowTitle(), "Two");
  DoubleClickRow(StationListView, 0);
  EXPECT_EQ(RowTexts(StationListView), (Texts{"New A", "New B"}));
  EXPECT_EQ(RowImages(StationListView), (Images{Loud, Plain}));
  EXPECT_EQ(WindowTitle(), "New A");
}

TEST_F(StationDoubleClick, EverySliderEventSetsTheVolume) {
  QSlider* slider = static_cast<QSlider*>(WidgetObject(VolumeSlider));
  EXPECT_EQ(player_.volume, 0.5f);
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_End);
  HandleQueuedEvents();
  EXPECT_EQ(player_.volume, 1.0f);
  QTest::keyClick(slider, Qt::Key_Home);
  HandleQueuedEvents();
  EXPECT_EQ(player_.volume, 0.0f);
  for (int step = 0; step < 33; ++step) QTest::keyClick(slider, Qt::Key_Right);
  HandleQueuedEvents();
  EXPECT_EQ(player_.volume, 0.33f);
}

// The volume set while nothing plays is heard on the next station, and a later one at once.
TEST_F(StationDoubleClick, TheVolumeSetWhileNothingPlaysIsHeardOnTheNextStation) {
  StreamServer tones;
  tones.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20)};
  ASSERT_TRUE(StartStreamServer(tones));
  loopback::ScriptedServer playlist(
      {loopback::Write(HttpOk("[playlist]\r\nFile1=" + StreamServerUrl(tones, "/tone_440.mp3") + "\r\n"))});
  StoreStationLink(table_, 0, playlist.Url("/tone.pls"));
  QSlider* slider = static_cast<QSlider*>(WidgetObject(VolumeSlider));
  slider->setFocus();
  for (int step = 0; step < 40; ++step) QTest::keyClick(slider, Qt::Key_Left);
  HandleQueuedEvents();
  ASSERT_EQ(SliderPosition(), 10);

  DoubleClickRow(StationListView, 0);
  ASSERT_NE(player_.streamHandle, 0u) << SoundFailureText();
  EXPECT_NEAR(Rms(HearFor(0.5, HeardWithin)), FullToneRms * 0.1, FullToneRms * 0.01);
  QTest::keyClick(slider, Qt::Key_End);
  HandleQueuedEvents();
  EXPECT_NEAR(Rms(HearFor(0.5, HeardWithin)), FullToneRms, FullToneRms * 0.06);
  SoundStreamFree(player_.streamHandle);
  player_.streamHandle = 0;
  StopStreamServer(tones);
}

}  // namespace
