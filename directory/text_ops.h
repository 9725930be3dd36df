#pragma once
// The text rules of the directory client: one search and three slices over byte texts, and the
// two marker extractors built on them. Positions are 1-based; 0 means not found. Every count and
// position is clamped before use, so no call reads outside its text and none reports an error:
// a missing or misplaced marker gives the empty text. Run on every line of every page, so the
// inputs are views and nothing is allocated beyond the result. No state; any thread.
#include <string>
#include <string_view>

// Position of the first occurrence of marker that begins at or after fromPos (below 1 counts as
// 1). 0 when there is none, when fromPos lies beyond the text, or when text or marker is empty.
// Overlapping candidates are found: "ab" in "aab" is at 2. Exact, case-sensitive bytes.
int FindText(std::string_view text, std::string_view marker, int fromPos);

// The first, or last, min(max(n, 0), length) characters of text.
std::string LeftPart(std::string_view text, int n);
std::string RightPart(std::string_view text, int n);

// At most max(n, 0) characters from position max(fromPos, 1) on; empty beyond the end.
std::string MidPart(std::string_view text, int fromPos, int n);

// The text between the first startMarker and the next endMarker behind it.
std::string ExtractBetween(std::string_view text, std::string_view startMarker,
                           std::string_view endMarker);

// The text between the first startMarker and the first endMarker of the whole text; empty when
// that end marker begins before the start marker has ended.
std::string ExtractSpan(std::string_view text, std::string_view startMarker,
                        std::string_view endMarker);
