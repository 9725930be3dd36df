#pragma once
// Where a new connection's bytes continue the old ones. A radio server sends every listener the
// same bytes of a mount, and a new listener first a burst of its last seconds, so the burst of a
// reconnect repeats the end of what was received before the drop. Appending only what follows
// that end lets the stream go on with no byte repeated and none left out.
#include <cstddef>
#include <string_view>

enum class SpliceVerdict {
  NeedMore,   // undecided until more of the new bytes have come
  Continues,  // the new bytes repeat the end of the old ones up to `from`
  NoOverlap,  // the new bytes do not continue the old ones
};

struct Splice {
  SpliceVerdict verdict = SpliceVerdict::NeedMore;
  size_t from = 0;  // Continues: the first new byte that the old ones do not hold
};

// New bytes looked at before anything is decided. Compressed audio of this length never repeats
// by chance, so a place of it among the old bytes is where the new ones started.
constexpr size_t SpliceWindowBytes = 512;
// The shortest overlap trusted, for a new connection that started just before the old one ended.
constexpr size_t SpliceShortestOverlap = 64;
// Places of the window looked at, the nearest the end first. Real audio has one; bytes that
// repeat themselves more often than this are joined rather than searched without end.
constexpr size_t SplicePlacesMost = 16;

// old: the last bytes received before the drop, oldest first; fresh: the new connection's bytes
// so far. Of the overlaps that fit, the shortest wins: where the audio repeats itself exactly
// (digital silence), any of them sounds the same, and the shortest is known soonest.
Splice FindSplice(std::string_view old, std::string_view fresh);
