#pragma once
// What the user's actions do. Each handler runs to its end on the GUI thread before the next
// event is taken; downloads and the opening of a stream block it meanwhile.
#include "audio/stream_player.h"
#include "directory/station_url_table.h"
#include "shell/player_state.h"
#include "shell/window.h"

// Flips the visible list.
void HandleViewToggle(PlayerState& state);

// Loads the double-clicked genre's stations and moves the loud star to its row.
void HandleGenreDoubleClick(PlayerState& state, StationUrlTable& table);

// Plays the double-clicked station, titles the window after it and moves the loud star to it.
void HandleStationDoubleClick(PlayerState& state, const StationUrlTable& table, StreamPlayer& player);

// Acts on one event of NextEvent. False once the window asked to close.
bool HandleEvent(const Event& event, PlayerState& state, StationUrlTable& table, StreamPlayer& player);
