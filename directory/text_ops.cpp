/*
 * Searches and slices byte texts for the page and playlist parsers. FindText gives 1-based
 * positions, the extractors turn these into counts, and the view helpers clamp the counts, so a
 * marker that was not found becomes an empty slice without a separate branch.
 */
#include "directory/text_ops.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace {

// The slices work on views with wide counts, so that sums such as L - a - S + 1 cannot
// overflow; the public operations copy the one view they return.
using Count = std::ptrdiff_t;

Count Length(std::string_view text) { return static_cast<Count>(text.size()); }

std::string_view LeftView(std::string_view text, Count n) {
  return text.substr(0, static_cast<size_t>(std::clamp<Count>(n, 0, Length(text))));
}

std::string_view RightView(std::string_view text, Count n) {
  Count k = std::clamp<Count>(n, 0, Length(text));
  return text.substr(static_cast<size_t>(Length(text) - k));
}

std::string_view MidView(std::string_view text, Count fromPos, Count n) {
  Count start = std::max<Count>(fromPos, 1);
  // Keeps start - 1 inside the text, since substr throws beyond the end; substr itself shortens an
  // n that is too large.
  if (start > Length(text) || n <= 0) return {};
  return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(n));
}

}  // namespace

int FindText(std::string_view text, std::string_view marker, int fromPos) {
  // An empty marker needs this test, because find would report it as found at the start position.
  if (text.empty() || marker.empty()) return 0;
  Count start = std::max(fromPos, 1);
  if (start > Length(text)) return 0;
  size_t found = text.find(marker, static_cast<size_t>(start - 1));
  // A position an int cannot hold counts as not found; lines never come near that.
  if (found == std::string_view::npos || found >= static_cast<size_t>(INT_MAX)) return 0;
  return static_cast<int>(found) + 1;
}

std::string LeftPart(std::string_view text, int n) { return std::string(LeftView(text, n)); }

std::string RightPart(std::string_view text, int n) { return std::string(RightView(text, n)); }

std::string MidPart(std::string_view text, int fromPos, int n) {
  return std::string(MidView(text, fromPos, n));
}

std::string ExtractBetween(std::string_view text, std::string_view startMarker,
                           std::string_view endMarker) {
  Count a = FindText(text, startMarker, 1);
  if (a == 0) return {};
  // For href="x" the marker has 6 characters and a is 1, so the last 8 - 1 - 6 + 1 = 2 characters
  // remain: x and the quote.
  std::string_view rest = RightView(text, Length(text) - a - Length(startMarker) + 1);
  Count b = FindText(rest, endMarker, 1);
  // Without an end marker b is 0, and the count of -1 is clamped to an empty result.
  return std::string(LeftView(rest, b - 1));
}

std::string ExtractSpan(std::string_view text, std::string_view startMarker,
                        std::string_view endMarker) {
  Count a = FindText(text, startMarker, 0);
  Count b = FindText(text, endMarker, 0);
  if (a == 0 || b == 0) return {};
  Count afterStart = a + Length(startMarker);
  // An end marker ahead of the start gives a negative count: in a~http, a is 3 and b is 2, so 2 -
  // 7 = -5 and the result is empty.
  return std::string(MidView(text, afterStart, b - afterStart));
}
