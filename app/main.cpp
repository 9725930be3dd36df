// Эфиратор: start-up, the event loop and shutdown.
#include "audio/stream_player.h"
#include "directory/socket_layer.h"
#include "directory/station_url_table.h"
#include "shell/file_port.h"
#include "shell/genre_file.h"
#include "shell/player_handlers.h"
#include "shell/player_state.h"
#include "shell/window.h"

int main() {
  // A download killed by a signal while a handler runs it leaves no scratch file behind.
  RemoveScratchFileOnEnd();
  StartSocketLayer();
  StationUrlTable table = CreateStationUrlTable();
  StartWindowSystem();
  OpenPlayerWindow();
  PlayerState state;
  LoadGenreFile();
  state.currentGenreIndex = -2;
  state.currentStationIndex = -2;
  StreamPlayer player;
  InitOutput(player, MainWindowSystemHandle());

  while (HandleEvent(NextEvent(), state, table, player)) {
  }

  // The last stream is left to end with the process.
  ReleaseWindow();
  EndSocketLayer();
  return 0;
}
