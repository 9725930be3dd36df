// The player's own code in one process, switching stations and loading genres for a long time,
// as bench/soak drives it: prints what resident memory, open descriptors and threads did.
// It starts as the program does (offscreen window, genre file, output device) and acts through
// the same HandleEvent as the program's loop, with the row selected as a click would.
//   soak_player SWITCHES GENRE_LOADS WARM_UP_SWITCHES
// Expects a working directory whose genre file's first two genres list the same stations, which
// play, on a directory host that resolves to loopback; the loads alternate between the two, as
// a second double-click on the active genre is no reload. Exit status 1 when a figure is out of
// bounds.
#include <dirent.h>

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QThreadPool>
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/stream_player.h"
#include "directory/socket_layer.h"
#include "shell/genre_file.h"
#include "shell/player_handlers.h"
#include "shell/qt/window_access.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto PlayTime = std::chrono::milliseconds(100);  // each station plays this long
constexpr auto SettleLimit = std::chrono::seconds(2);      // for a joined thread to leave the list
constexpr double GrowthLimitMb = 5.0;

struct Counts {
  size_t descriptors = 0;
  size_t threads = 0;
  bool operator==(const Counts&) const = default;
};

size_t EntriesOf(const char* folder) {
  size_t count = 0;
  if (DIR* dir = opendir(folder)) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

Counts Now() { return {EntriesOf("/proc/self/fd"), EntriesOf("/proc/self/task")}; }

// A joined thread may still be listed for a moment while the system finishes its exit.
bool ComesBackTo(const Counts& baseline, Counts& seen) {
  auto until = Clock::now() + SettleLimit;
  while ((seen = Now()) != baseline && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return seen == baseline;
}

double ResidentMb() {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kilobytes = 0;
  while (status && std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1) break;
  }
  if (status) std::fclose(status);
  return kilobytes / 1024.0;
}

// Lets the toolkit do what the program's loop lets it do between two events.
void RunWindowFor(std::chrono::milliseconds time) {
  auto until = Clock::now() + time;
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (Clock::now() < until);
}

struct Player {
  PlayerState state;
  StationUrlTable table = CreateStationUrlTable();
  StreamPlayer stream;
};

double DoubleClickRow(Player& player, int list, int row) {
  auto* view = qobject_cast<QAbstractItemView*>(WidgetObject(list));
  view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
  auto began = Clock::now();
  HandleEvent(Event{WidgetEvent, list, DoubleClick}, player.state, player.table, player.stream);
  return std::chrono::duration<double>(Clock::now() - began).count();
}

int Stations() {
  return qobject_cast<QAbstractItemView*>(WidgetObject(StationListView))->model()->rowCount();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: soak_player SWITCHES GENRE_LOADS WARM_UP_SWITCHES\n");
    return 2;
  }
  const int switches = std::atoi(argv[1]);
  const int loads = std::atoi(argv[2]);
  const int warmUp = std::atoi(argv[3]);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  StartSocketLayer();
  Player player;
  StartWindowSystem();
  // Qt's idle pool workers would otherwise retire and come back on their own time and blur
  // the thread and descriptor counts; they are started in the warm-up and kept.
  QThreadPool::globalInstance()->setExpiryTimeout(-1);
  OpenPlayerWindow();
  LoadGenreFile();
  player.state.currentGenreIndex = -2;
  player.state.currentStationIndex = -2;
  InitOutput(player.stream, MainWindowSystemHandle());

  DoubleClickRow(player, GenreListView, 0);
  const int stations = Stations();
  if (stations < 2) {
    std::fprintf(stderr, "soak_player: the first genre lists %d stations, 2 or more are needed\n", stations);
    return 1;
  }
  DoubleClickRow(player, StationListView, 0);
  RunWindowFor(PlayTime);
  if (player.stream.streamHandle == 0) {
    std::fprintf(stderr, "soak_player: the first station does not play\n");
    return 1;
  }
  Counts baseline;  // after warm-up, with one stream playing and no download running
  double warmMb = 0;
  int loadsDone = 0, offBaseline = 0, silent = 0, shortLists = 0;
  Counts worst;
  std::vector<double> switchSeconds, loadSeconds;
  for (int i = 1; i <= switches; ++i) {
    switchSeconds.push_back(DoubleClickRow(player, StationListView, i % stations));
    silent += player.stream.streamHandle == 0;
    RunWindowFor(PlayTime);
    // The genre loads spread evenly over the switches.
    for (; loadsDone < loads * i / switches; ++loadsDone) {
      loadSeconds.push_back(DoubleClickRow(player, GenreListView, (loadsDone + 1) % 2));
      shortLists += Stations() != stations;
      RunWindowFor(std::chrono::milliseconds(0));
    }
    if (i == warmUp) {
      warmMb = ResidentMb();
      worst = baseline = Now();
    }
    Counts seen;
    if (i > warmUp && !ComesBackTo(baseline, seen)) {
      ++offBaseline;
      worst = {std::max(worst.descriptors, seen.descriptors), std::max(worst.threads, seen.threads)};
    }
  }
  const double endMb = ResidentMb();

  std::printf("station switches            %d (%d stations in turn; %d did not play)\n", switches, stations, silent);
  std::printf("genre loads                 %d (%d listed fewer stations)\n", loadsDone, shortLists);
  std::printf("resident memory             %.1f MB after %d switches, %.1f MB at the end: %+.1f MB\n",
              warmMb, warmUp, endMb, endMb - warmMb);
  std::printf("descriptors / threads       %zu / %zu with one stream playing after warm-up; off after %d"
              " later switches (at most %zu / %zu)\n", baseline.descriptors, baseline.threads, offBaseline,
              worst.descriptors, worst.threads);
  std::printf("median switch / genre load  %.1f ms / %.1f ms\n", 1000 * Median(switchSeconds),
              1000 * Median(loadSeconds));
  bool bounded = endMb - warmMb < GrowthLimitMb && offBaseline == 0 && silent == 0 && shortLists == 0;
  std::printf("%s\n", bounded ? "within bounds" : "OUT OF BOUNDS");
  ReleaseWindow();
  return bounded ? 0 : 1;
}
