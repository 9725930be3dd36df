#include "audio/sound/splice.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Bytes as compressed audio looks: no stretch of them repeats.
std::string Noise(size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

const std::string Mount = Noise(20000, 1);           // what the server sent every listener
const std::string Old = Mount.substr(0, 12000);      // what came before the drop
const std::string Silence(6000, '\x55');             // frames of digital silence, all alike
const std::string Block = Noise(600, 4);            // a stretch longer than the window

std::string Repeated(const std::string& bytes, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all += bytes;
  return all;
}

struct SpliceCase {
  const char* name;
  std::string old;
  std::string fresh;
  SpliceVerdict verdict;
  size_t from;
};

const SpliceCase SpliceCases[] = {
    {"BurstOverlapsTheEnd", Old, Mount.substr(8000), SpliceVerdict::Continues, 4000},
    {"BurstEndsWhereTheOldEnded", Old, Mount.substr(8000, 4000), SpliceVerdict::Continues, 4000},
    {"BurstOverlapsAllTheOld", Old, Mount, SpliceVerdict::Continues, 12000},
    {"OverlapShorterThanTheWindow", Old, Mount.substr(11900), SpliceVerdict::Continues, 100},
    {"OverlapOfTheShortestTrusted", Old, Mount.substr(12000 - SpliceShortestOverlap), SpliceVerdict::Continues,
     SpliceShortestOverlap},
    {"OverlapTooShortToTrust", Old, Mount.substr(12000 - 10), SpliceVerdict::NoOverlap, 0},
    {"RestOfTheOverlapStillToCome", Old, Mount.substr(8000, 1000), SpliceVerdict::NeedMore, 0},
    {"TooFewNewBytesToLookAt", Old, Mount.substr(8000, SpliceWindowBytes - 1), SpliceVerdict::NeedMore, 0},
    {"OutageLongerThanTheBurst", Old, Mount.substr(13000), SpliceVerdict::NoOverlap, 0},
    {"AnotherEncoder", Old, Noise(5000, 2), SpliceVerdict::NoOverlap, 0},
    {"WindowFoundButTheRestDiffers", Old, Mount.substr(8000, 2000) + Noise(3000, 3), SpliceVerdict::NoOverlap, 0},
    {"NothingBeforeTheDrop", "", Mount, SpliceVerdict::NoOverlap, 0},
    // Where the audio repeats itself, every overlap sounds the same; the shortest is taken.
    // The one place that continues the old bytes lies beyond the places looked at.
    {"WindowRepeatedMoreOftenThanLookedAt", Repeated(Block, SplicePlacesMost + 4) + "\x01",
     Repeated(Block, SplicePlacesMost + 4) + "\x01" + Noise(100, 5), SpliceVerdict::NoOverlap, 0},
    {"SilenceOverlapsSilence", Old + Silence, Silence + Mount.substr(0, 1000), SpliceVerdict::Continues, SpliceShortestOverlap},
};

class FindSpliceCases : public testing::TestWithParam<SpliceCase> {};

TEST_P(FindSpliceCases, FindsWhereTheNewBytesContinueTheOld) {
  const SpliceCase& splice = GetParam();
  Splice found = FindSplice(splice.old, splice.fresh);
  EXPECT_EQ(found.verdict, splice.verdict);
  if (splice.verdict == SpliceVerdict::Continues) {
    EXPECT_EQ(found.from, splice.from);
  }
}

INSTANTIATE_TEST_SUITE_P(Splices, FindSpliceCases, testing::ValuesIn(SpliceCases),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
