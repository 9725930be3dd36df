#pragma once
// A captured output set against the programmes it could have played (the fixtures' programmes,
// decoded as references): which stretch of which programme each stretch of the output holds,
// to the sample. From that, how much of the programme was heard twice or left out, and how long
// the output was silent or held anything else, such as a crossfade.
#include <cstddef>
#include <string>
#include <vector>

// A programme's left channel as the reference decoding of make_fixtures.sh gives it.
std::vector<float> ProgrammeReference(const std::string& name);

struct TimelinePiece {
  enum class Kind { Programme, Silence, Other } kind = Kind::Other;
  size_t heardFrom = 0;      // the piece's first sample in the output
  size_t length = 0;         // samples
  int programme = -1;        // Programme: which one, by its index among those given
  size_t programmeFrom = 0;  // Programme: where in it the piece starts
};

// Pieces in the order heard. A sample belongs to a programme where it equals that programme's
// sample within a few steps of 16 bits, the rest of the piece following on.
std::vector<TimelinePiece> Timeline(const std::vector<float>& heard,
                                    const std::vector<const std::vector<float>*>& programmes);

struct TimelineSummary {
  size_t programmePieces = 0;  // pieces that hold a programme
  size_t repeated = 0;         // samples of a programme heard again, where a piece starts before the last ended
  size_t skipped = 0;          // samples of a programme between the end of one piece and the start of the next
  size_t silent = 0;           // samples of silence from the first programme sample heard to the end
  size_t other = 0;            // samples there that are neither programme nor silence
  std::vector<int> order;      // the programmes heard, each once for every run of pieces of it
};

TimelineSummary Summarize(const std::vector<TimelinePiece>& pieces);

// The pieces, one per line, for a failure message.
std::string Describe(const std::vector<TimelinePiece>& pieces);
