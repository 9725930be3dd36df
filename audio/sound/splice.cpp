#include "audio/sound/splice.h"

#include <cstdint>
#include <vector>

namespace {

// For every prefix of pattern, the length of its longest proper prefix that is also its suffix.
std::vector<uint32_t> Borders(std::string_view pattern) {
  std::vector<uint32_t> borders(pattern.size(), 0);
  for (size_t i = 1, border = 0; i < pattern.size(); ++i) {
    while (border > 0 && pattern[i] != pattern[border]) border = borders[border - 1];
    if (pattern[i] == pattern[border]) ++border;
    borders[i] = static_cast<uint32_t>(border);
  }
  return borders;
}

struct Overlaps {
  size_t longest = 0;   // the longest overlap of at most fresh's length: old ends with fresh's first bytes
  bool inside = false;  // fresh lies whole inside old before its end: a longer overlap may follow
};

// One pass over old, matching fresh as it goes (Knuth, Morris and Pratt).
Overlaps FindOverlaps(std::string_view old, std::string_view fresh, const std::vector<uint32_t>& borders) {
  Overlaps found;
  size_t matched = 0;
  for (char byte : old) {
    if (matched == fresh.size()) {
      found.inside = true;
      matched = borders[matched - 1];
    }
    while (matched > 0 && fresh[matched] != byte) matched = borders[matched - 1];
    if (fresh[matched] == byte) ++matched;
  }
  found.longest = matched;
  return found;
}

}  // namespace

Splice FindSplice(std::string_view old, std::string_view fresh, bool complete) {
  if (fresh.empty() || (fresh.size() < SpliceWindowBytes && !complete)) return {};
  std::vector<uint32_t> borders = Borders(fresh);
  Overlaps found = FindOverlaps(old, fresh, borders);
  if (found.inside) return complete ? Splice{SpliceVerdict::Continues, fresh.size()} : Splice{};
  size_t longest = found.longest;
  if (longest < SpliceShortestOverlap) return {SpliceVerdict::NoOverlap, 0};
  // Every shorter overlap is a border of the longest one. Where the longest is no repetition of
  // itself (its smallest period is more than half of it), they come from a repeated tail and only
  // the longest continues the old bytes; otherwise all of them sound the same.
  size_t period = longest - borders[longest - 1];
  if (2 * period > longest) return {SpliceVerdict::Continues, longest};
  size_t shortest = longest;
  while (borders[shortest - 1] >= SpliceShortestOverlap) shortest = borders[shortest - 1];
  return {SpliceVerdict::Continues, shortest};
}
