// Texts of a hundred megabytes through the player's handlers, on real widgets: a station title
// on the genre page and a playlist line that is the stream's URL. Each step may hold the text
// once and once more for a moment: its resident memory peaks at most 3 times the line above
// what the player held before the step, and what it still holds afterwards is at most 1.5 times
// the line. The peak is reset through /proc/self/clear_refs and read from VmHWM, what stays from
// VmRSS; 32 MiB more are allowed for the widgets, the sound and the servers.
#include <cstdio>

#include "shell/player_handlers.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/shell/handler_fixture.h"
#include "tests/support/generated_server.h"
#include "tests/support/peak_memory.h"

namespace {

using Texts = std::vector<std::string>;

constexpr uint64_t Pieces = 100;
constexpr size_t Piece = 1000000;
constexpr uint64_t TextSize = Pieces * Piece;
constexpr uint64_t Slack = uint64_t{32} << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Measurable = false;  // the sanitizer's own bookkeeping grows with the text
#else
constexpr bool Measurable = true;
#endif

struct MemoryUse {
  uint64_t peak = 0;  // above the resident memory before the step
  uint64_t held = 0;  // still resident afterwards, above the same
};

template <typename Step>
MemoryUse Measure(Step step) {
  EXPECT_TRUE(ResetPeakResident());
  uint64_t before = Resident();
  step();
  uint64_t after = Resident();
  return {PeakResident() - before, after > before ? after - before : 0};
}

void ExpectHeldOnce(const char* step, const MemoryUse& use, uint64_t line) {
  std::printf("%s, a %llu-byte line: peak +%llu bytes (%.2f times the line), held +%llu (%.2f)\n", step,
              static_cast<unsigned long long>(line), static_cast<unsigned long long>(use.peak),
              static_cast<double>(use.peak) / static_cast<double>(line), static_cast<unsigned long long>(use.held),
              static_cast<double>(use.held) / static_cast<double>(line));
  if (!Measurable) return;
  EXPECT_LE(use.peak, 3 * line + Slack) << step << ": the peak";
  EXPECT_LE(use.held, line + line / 2 + Slack) << step << ": what stays held";
}

class LongText : public PlayerFixture {
 protected:
  void SetUp() override { StartPlayer("Rock\n"); }
};

// The stream server answers every path, so a URL that a library cuts short would still play.
TEST_F(LongText, AFile1LineOfAHundredMegabytesIsHeldOnce) {
  StreamServer tones;
  StreamRoute route = LiveRoute("tone_440.mp3", "audio/mpeg", 20);
  route.path = "*";
  tones.routes = {route};
  ASSERT_TRUE(StartStreamServer(tones));
  const std::string url = StreamServerUrl(tones, "/");
  const std::string prefix = "[playlist]\r\nNumberOfEntries=1\r\nFile1=" + url;
  const std::string suffix = "\r\nTitle1=Long\r\n";
  const uint64_t lineSize = prefix.size() - prefix.find("File1=") + TextSize;
  GeneratedServer playlist({"HTTP/1.1 200 OK\r\nContent-Length: " +
                                std::to_string(prefix.size() + TextSize + suffix.size()) + "\r\n\r\n",
                            prefix, std::string(Piece, 'x'), Pieces, suffix});
  ASSERT_TRUE(playlist.Listening());
  ServeGenrePage(HttpOk(GenrePage({EntryLine("Long URL", playlist.Url("/long.pls"))})));
  DoubleClickRow(GenreListView, 0);
  ASSERT_EQ(RowTexts(StationListView), Texts{"Long URL"});

  MemoryUse use = Measure([&] { DoubleClickRow(StationListView, 0); });
  playlist.Stop();
  EXPECT_EQ(player_.streamUrl.size(), url.size() + TextSize);
  EXPECT_EQ(player_.streamUrl.compare(0, url.size(), url), 0);
  EXPECT_EQ(WindowTitle(), "Long URL");
  EXPECT_EQ(RowImages(StationListView), std::vector<int>{LoudStarIcon});
  ExpectHeldOnce("the station double-click", use, lineSize);
  SoundStreamFree(player_.streamHandle);
  player_.streamHandle = 0;
  StopStreamServer(tones);
}

// The genre load lists the station; double-clicking it then titles the window after it. Its
// link leads nowhere, so nothing plays.
TEST_F(LongText, AStationTitleOfAHundredMegabytesIsHeldOnce) {
  const std::string prefix =
      "<html>\r\n<a class=\"playbutton clickabletitle\" href=\"http://127.0.0.1:9/t.pls\" title=\"";
  const std::string suffix = "\">Long</a>\r\n</html>\r\n";
  const uint64_t lineSize = prefix.size() - prefix.find("<a") + TextSize + suffix.find("\r\n");
  GeneratedServer page({"HTTP/1.1 200 OK\r\nContent-Length: " +
                            std::to_string(prefix.size() + TextSize + suffix.size()) + "\r\n\r\n",
                        prefix, std::string(Piece, 'x'), Pieces, suffix},
                       80);
  ASSERT_TRUE(page.Listening());
  MemoryUse load = Measure([&] { DoubleClickRow(GenreListView, 0); });
  page.Stop();
  ExpectHeldOnce("the genre load", load, lineSize);
  {
    std::string title = RowText(StationListView, 0);
    EXPECT_EQ(title.size(), TextSize);
    EXPECT_EQ(title.find_first_not_of('x'), std::string::npos);
  }
  EXPECT_EQ(StationLink(table_, 0), "http://127.0.0.1:9/t.pls");

  MemoryUse play = Measure([&] { DoubleClickRow(StationListView, 0); });
  EXPECT_EQ(state_.currentStationIndex, 0);
  EXPECT_EQ(state_.currentStationTitle.size(), TextSize);
  EXPECT_EQ(RowImages(StationListView), std::vector<int>{LoudStarIcon});
  // The window system is given the title's beginning: no title bar shows more.
  std::string shown = WindowTitle();
  EXPECT_EQ(shown.substr(0, 100), std::string(100, 'x')) << shown.substr(0, 100);
  EXPECT_LT(shown.size(), 65536u);
  ExpectHeldOnce("the station double-click", play, lineSize);
  // The row keeps its title and the player's state the active station's: the two texts that
  // the handlers' steps keep.
  std::printf("after both, held +%.2f times the line\n",
              static_cast<double>(load.held + play.held) / static_cast<double>(lineSize));
}

}  // namespace
