// The text operations over any text, markers and counts: no read outside a text, no overflow
// in the position arithmetic, and every result as the rules of the operations say.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "directory/text_ops.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr size_t MarkerMost = 16;  // markers of the pages are short; longer ones find nothing

using Size = long long;  // wide enough for every count an int and a length can make

std::string_view Clamped(std::string_view text, Size from, Size count) {
  Size length = static_cast<Size>(text.size());
  from = std::clamp<Size>(from, 0, length);
  count = std::clamp<Size>(count, 0, length - from);
  return text.substr(static_cast<size_t>(from), static_cast<size_t>(count));
}

// 1-based position of the first marker at or after fromPos; 0 for none.
Size FirstAt(std::string_view text, std::string_view marker, Size fromPos) {
  if (text.empty() || marker.empty() || fromPos > static_cast<Size>(text.size())) return 0;
  size_t found = text.find(marker, static_cast<size_t>(std::max<Size>(fromPos, 1) - 1));
  return found == std::string_view::npos ? 0 : static_cast<Size>(found) + 1;
}

void CheckSearchAndSlices(std::string_view text, std::string_view marker, int fromPos, int n) {
  Size length = static_cast<Size>(text.size());
  Require(FindText(text, marker, fromPos) == FirstAt(text, marker, fromPos),
          "FindText gives the first match at or after fromPos");
  Require(LeftPart(text, n) == Clamped(text, 0, n), "LeftPart clamps its count");
  Require(RightPart(text, n) == Clamped(text, length - std::clamp<Size>(n, 0, length), n),
          "RightPart clamps its count");
  Size start = std::max<Size>(fromPos, 1);
  Require(MidPart(text, fromPos, n) == (start > length ? "" : Clamped(text, start - 1, n)),
          "MidPart clamps its position and count");
}

void CheckExtractors(std::string_view text, std::string_view start, std::string_view end) {
  Size s = static_cast<Size>(start.size());
  Size a = FirstAt(text, start, 1);
  std::string_view rest = a == 0 ? "" : text.substr(static_cast<size_t>(a - 1 + s));
  Size b = FirstAt(rest, end, 1);
  Require(ExtractBetween(text, start, end) == (a && b ? Clamped(rest, 0, b - 1) : ""),
          "ExtractBetween cuts up to the first end marker behind the start marker");
  Size firstEnd = FirstAt(text, end, 1);
  Require(ExtractSpan(text, start, end) ==
              (a && firstEnd ? Clamped(text, a - 1 + s, firstEnd - a - s) : ""),
          "ExtractSpan cuts up to the first end marker of the whole text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  int fromPos = input.ConsumeIntegral<int>();
  int count = input.ConsumeIntegral<int>();
  std::string startMarker = input.ConsumeRandomLengthString(MarkerMost);
  std::string endMarker = input.ConsumeRandomLengthString(MarkerMost);
  std::string text = input.ConsumeRemainingBytesAsString();
  CheckSearchAndSlices(text, startMarker, fromPos, count);
  CheckExtractors(text, startMarker, endMarker);
  return 0;
}
