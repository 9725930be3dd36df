#include "audio/sound/splice.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Overlaps of SpliceWindowBytes or more: every place of the window among the old bytes.
std::vector<size_t> LongOverlaps(std::string_view old, std::string_view window) {
  std::vector<size_t> overlaps;
  std::boyer_moore_horspool_searcher searcher(window.begin(), window.end());
  for (auto at = old.begin();;) {
    auto found = std::search(at, old.end(), searcher);
    if (found == old.end()) break;
    overlaps.push_back(static_cast<size_t>(old.end() - found));
    at = found + 1;
  }
  std::reverse(overlaps.begin(), overlaps.end());  // shortest first
  if (overlaps.size() > SplicePlacesMost) overlaps.resize(SplicePlacesMost);
  return overlaps;
}

}  // namespace

Splice FindSplice(std::string_view old, std::string_view fresh) {
  if (fresh.size() < SpliceWindowBytes) return {};
  // Overlaps shorter than the window: the old bytes end with the start of the new ones.
  for (size_t overlap = SpliceShortestOverlap; overlap < SpliceWindowBytes && overlap <= old.size(); ++overlap) {
    if (old.substr(old.size() - overlap) == fresh.substr(0, overlap)) return {SpliceVerdict::Continues, overlap};
  }
  for (size_t overlap : LongOverlaps(old, fresh.substr(0, SpliceWindowBytes))) {
    size_t compared = std::min(overlap, fresh.size());
    if (old.substr(old.size() - overlap, compared) != fresh.substr(0, compared)) continue;
    if (compared < overlap) return {};  // so far so good; the rest of the overlap is still to come
    return {SpliceVerdict::Continues, overlap};
  }
  return {SpliceVerdict::NoOverlap, 0};
}
