#pragma once
// A player as the program starts it, on real widgets in the offscreen platform, in a working
// directory of its own, driven by real mouse events through the same HandleEvent the program's
// loop calls. The directory's host is loopback (the tests run in a private network), so a page
// server on 127.0.0.1:80 answers the genre downloads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/stream_player.h"
#include "directory/station_url_table.h"
#include "shell/player_state.h"
#include "shell/window.h"
#include "tests/shell/qt/window_test_support.h"
#include "tests/support/scripted_server.h"
#include "tests/support/working_directory.h"

// "HTTP/1.1 200 OK" with a Content-Length and the body.
std::string HttpOk(const std::string& body);

// One station entry line in the directory's style.
std::string EntryLine(const std::string& title, const std::string& link);

// A genre page: some HTML around the given lines.
std::string GenrePage(const std::vector<std::string>& lines);

// The image a row carries: PlainStarIcon, LoudStarIcon, or -1 for none or another.
int RowImage(int list, int row);

// The images of every row, in order.
std::vector<int> RowImages(int list);

// The title as the window system shows it (_NET_WM_NAME and WM_NAME must agree), in UTF-8.
std::string WindowTitle();
bool Visible(int widgetId);

class PlayerFixture : public ::testing::Test {
 protected:
  // Starts the player with these genre file bytes (no genre file at all when null).
  void StartPlayer(const char* genreFile);
  void TearDown() override;

  // Real mouse double-clicks, then every queued event handled as the program's loop does.
  void DoubleClickRow(int list, int row);
  void DoubleClickEmptySpace(int list);
  void PressToggleButton();
  void HandleQueuedEvents();

  // Serves the next genre page on 127.0.0.1:80, for one download.
  void ServeGenrePage(const std::string& response);
  // The request bytes the page server received (empty when none came).
  std::string GenreRequest();

  TemporaryWorkingDirectory workingDirectory_;
  PlayerState state_;
  StationUrlTable table_ = CreateStationUrlTable();
  StreamPlayer player_;
  std::unique_ptr<loopback::ScriptedServer> pageServer_;
};
