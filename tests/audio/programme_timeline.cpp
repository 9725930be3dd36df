/*
 * Splits captured output into stretches of known programmes, silence and anything else, then adds
 * up what was repeated, skipped or lost between them. The programmes' samples are first sorted by
 * value, so that a stretch of output is compared only with places whose first sample is close to
 * its own. Timeline walks the output once, lengthening the current piece while it fits and looking
 * for a new place when it does not. Its pieces refer to programmes by index, so the programmes
 * must be listed in the same order when the results are read.
 */
#include "tests/audio/programme_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tests/audio/sound_fixtures.h"

namespace {

// Decoders of one FFmpeg built for another system may round a few samples the other way.
constexpr float Tolerance = 4.0f / 32768;
// A run of exact zeros this long is silence: the programme's noise never gives one.
constexpr size_t SilentRun = 32;
// Samples that must match before a place in a programme is taken.
constexpr size_t MatchRun = 64;

bool Near(float a, float b) { return std::fabs(a - b) <= Tolerance; }

// Clamping matters at the top: 1.0 gives 32768, one more than int16_t holds, and becomes 32767,
// while -1.0 fits as -32768.
int16_t Quantized(float sample) {
  return static_cast<int16_t>(std::clamp(std::lrint(sample * 32768.0f), -32768L, 32767L));
}

// A place in a programme, by the value of its sample.
struct Place {
  int16_t value;
  uint16_t programme;
  uint32_t at;
};

// Every place of every programme ordered by value, to find where a stretch of output could come
// from without looking at every place.
std::vector<Place> IndexPlaces(const std::vector<const std::vector<float>*>& programmes) {
  std::vector<Place> places;
  for (size_t p = 0; p < programmes.size(); ++p) {
    const std::vector<float>& programme = *programmes[p];
    // Only places with a full MatchRun after them are listed: a programme of 100 samples gives
    // places 0 to 36, one shorter than 64 gives none.
    for (size_t at = 0; at + MatchRun <= programme.size(); ++at) {
      places.push_back({Quantized(programme[at]), static_cast<uint16_t>(p), static_cast<uint32_t>(at)});
    }
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.value < b.value; });
  return places;
}

bool MatchesAt(const std::vector<float>& heard, size_t from, const std::vector<float>& programme, size_t at) {
  if (from + MatchRun > heard.size() || at + MatchRun > programme.size()) return false;
  for (size_t i = 0; i < MatchRun; ++i) {
    if (!Near(heard[from + i], programme[at + i])) return false;
  }
  return true;
}

// The programme and place the output continues from `from` on, if any.
bool FindPlace(const std::vector<Place>& places, const std::vector<const std::vector<float>*>& programmes,
               const std::vector<float>& heard, size_t from, int& programme, size_t& at) {
  // Output that rounds to 1000 is tried against places valued 996 to 1004. Where several places
  // match over the whole run, the first in the sorted order is taken, so programmes should not
  // share stretches.
  int value = Quantized(heard[from]);
  int tolerance = static_cast<int>(std::lrint(Tolerance * 32768));
  auto low = std::lower_bound(places.begin(), places.end(), value - tolerance,
                              [](const Place& place, int wanted) { return place.value < wanted; });
  for (auto it = low; it != places.end() && it->value <= value + tolerance; ++it) {
    if (MatchesAt(heard, from, *programmes[it->programme], it->at)) {
      programme = it->programme;
      at = it->at;
      return true;
    }
  }
  return false;
}

bool SilentFrom(const std::vector<float>& heard, size_t from) {
  if (from + SilentRun > heard.size()) return false;
  return std::all_of(heard.begin() + static_cast<long>(from), heard.begin() + static_cast<long>(from + SilentRun),
                     [](float sample) { return sample == 0.0f; });
}

// A new piece starts with length 0 and is counted up below, so the sample that opens it is
// included.
void Extend(std::vector<TimelinePiece>& pieces, TimelinePiece::Kind kind, size_t at) {
  if (pieces.empty() || pieces.back().kind != kind || kind == TimelinePiece::Kind::Programme) {
    pieces.push_back({kind, at, 0, -1, 0});
  }
  ++pieces.back().length;
}

}  // namespace

std::vector<float> ProgrammeReference(const std::string& name) {
  std::string bytes = FixtureBytes(name + ".raw");
  // Four bytes make one frame of two 16-bit samples, the left one first. An incomplete frame at
  // the end is dropped by the division.
  std::vector<float> left(bytes.size() / 4);
  for (size_t i = 0; i < left.size(); ++i) {
    int16_t sample = 0;
    std::memcpy(&sample, bytes.data() + 4 * i, sizeof sample);
    left[i] = static_cast<float>(sample) / 32768.0f;
  }
  return left;
}

std::vector<TimelinePiece> Timeline(const std::vector<float>& heard,
                                    const std::vector<const std::vector<float>*>& programmes) {
  std::vector<Place> places = IndexPlaces(programmes);
  std::vector<TimelinePiece> pieces;
  for (size_t i = 0; i < heard.size();) {
    // Going on with the current piece is tried before anything else, so zeros inside a programme
    // do not end it, and its last samples are still matched although no search could start there.
    // A piece from 1000 with length 50 expects programme sample 1050 next. On a mismatch i stays
    // put and the same sample is sorted anew below.
    if (!pieces.empty() && pieces.back().kind == TimelinePiece::Kind::Programme) {
      TimelinePiece& last = pieces.back();
      const std::vector<float>& programme = *programmes[last.programme];
      size_t at = last.programmeFrom + last.length;
      if (at < programme.size() && Near(heard[i], programme[at])) {
        ++last.length;
        ++i;
        continue;
      }
    }
    int programme = -1;
    size_t at = 0;
    // Silence needs 32 zeros to begin but only one to go on, so the last zeros of a long run, with
    // fewer than 32 left, stay in the same piece.
    if (SilentFrom(heard, i) || (!pieces.empty() && pieces.back().kind == TimelinePiece::Kind::Silence &&
                                 heard[i] == 0.0f)) {
      Extend(pieces, TimelinePiece::Kind::Silence, i++);
    } else if (FindPlace(places, programmes, heard, i, programme, at)) {
      pieces.push_back({TimelinePiece::Kind::Programme, i, 1, programme, at});
      ++i;
    } else {
      Extend(pieces, TimelinePiece::Kind::Other, i++);
    }
  }
  return pieces;
}

// Each programme piece is compared with the programme piece before it, whatever silence or other
// sound lies between. After a piece from 0 with length 1000, one of the same programme from 900
// adds 100 to repeated, and one from 1200 adds 200 to skipped. Programmes heard as 0, 0, 1, 0 give
// the order 0, 1, 0. Without a programme piece everything stays zero.
TimelineSummary Summarize(const std::vector<TimelinePiece>& pieces) {
  TimelineSummary summary;
  auto first = std::find_if(pieces.begin(), pieces.end(),
                            [](const TimelinePiece& piece) { return piece.kind == TimelinePiece::Kind::Programme; });
  const TimelinePiece* before = nullptr;
  for (auto piece = first; piece != pieces.end(); ++piece) {
    if (piece->kind == TimelinePiece::Kind::Silence) summary.silent += piece->length;
    if (piece->kind == TimelinePiece::Kind::Other) summary.other += piece->length;
    if (piece->kind != TimelinePiece::Kind::Programme) continue;
    ++summary.programmePieces;
    if (before && before->programme == piece->programme) {
      size_t end = before->programmeFrom + before->length;
      if (piece->programmeFrom > end) summary.skipped += piece->programmeFrom - end;
      if (piece->programmeFrom < end) summary.repeated += end - piece->programmeFrom;
    } else {
      summary.order.push_back(piece->programme);
    }
    before = &*piece;
  }
  return summary;
}

std::string Describe(const std::vector<TimelinePiece>& pieces) {
  std::string text;
  for (const TimelinePiece& piece : pieces) {
    const char* kind = piece.kind == TimelinePiece::Kind::Programme ? "programme"
                       : piece.kind == TimelinePiece::Kind::Silence ? "silence"
                                                                    : "other";
    text += "  at " + std::to_string(piece.heardFrom) + ", " + std::to_string(piece.length) + " samples: " + kind;
    if (piece.programme >= 0) {
      text += " " + std::to_string(piece.programme) + " from " + std::to_string(piece.programmeFrom);
    }
    text += "\n";
  }
  return text;
}
