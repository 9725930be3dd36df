#pragma once
// Where a new connection's bytes continue the old ones. A radio server sends every listener the
// same bytes of a mount, and a new listener first a burst of its last seconds, so the burst of a
// reconnect repeats the end of what was received before the drop. Appending only what follows
// that end lets the stream go on with no byte repeated and none left out.
//
// Every overlap is looked at, however often the bytes repeat themselves (digital silence, a
// jingle played in a loop), in time linear in the bytes compared: where the new bytes so far lie
// whole inside the old ones, a longer overlap may follow, and the decision waits for more of them.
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

// New bytes looked at before anything is decided, unless no more come.
constexpr size_t SpliceWindowBytes = 512;
// The shortest overlap trusted, for a new connection that started just before the old one ended.
constexpr size_t SpliceShortestOverlap = 64;

// old: the last bytes received before the drop, oldest first; fresh: the new connection's bytes
// so far; complete: no more of them come. Where several overlaps fit, the longest wins unless
// it is itself a repetition (the old bytes end in silence or a loop, and so does the start of
// the new ones): then any of them sounds the same, and the shortest, known soonest, is taken.
// A complete fresh that lies whole inside old holds nothing new: Continues from its end.
Splice FindSplice(std::string_view old, std::string_view fresh, bool complete = false);
