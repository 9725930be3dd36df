#pragma once
// What a loopback server answers with, taken from a fuzz input: up to MaxCuts cut points (from
// the input's end, as FuzzedDataProvider takes numbers), then, usually, the rest of the input
// as the bytes sent behind a fixed head. The server sends the pieces with a short gap between
// them, so that the client's reads see them apart, and closes after the last one: the close
// ends every wait of the client at once, so an ordinary input takes milliseconds.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scripted_server.h"

constexpr int MaxCuts = 7;
constexpr int PieceGapMs = 1;

struct ServedBytes {
  std::string bytes;                    // all that is sent
  std::vector<loopback::Step> script;  // bytes in pieces, then the close
};

// Where the bytes are cut, as raw numbers; PiecesScript brings them into range.
std::vector<size_t> TakeCuts(FuzzedDataProvider& input);

// The bytes cut at those points, a short pause between two pieces, then the close.
ServedBytes PiecesScript(std::string bytes, std::vector<size_t> cuts);

// The bodies a client may have received when it reads to silence: a pause between two pieces
// that runs into the next second of the clock ends such a body there. One for every piece that
// ends at or behind headSize, from headSize to that piece's end; the whole body is the last.
std::vector<std::string_view> BodiesAsFarAsPieces(const ServedBytes& served, size_t headSize);

// The cuts, then head followed by the rest of the input.
ServedBytes TakeServedBytes(FuzzedDataProvider& input, std::string_view head);

// Waits bounded well above any wait of the clients, so the server always ends by itself.
loopback::ServerOptions FuzzServerOptions(uint16_t port = 0, int connections = 1);
