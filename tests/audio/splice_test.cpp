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

// A frame of digital silence: every one alike, as an encoder writes them.
const std::string SilentFrame = Noise(417, 7);
const std::string Jingle = Noise(3000, 13);

// A station that goes quiet: programme, 40 silent frames, programme again.
const std::string Quiet = Noise(8000, 11) + Repeated(SilentFrame, 40) + Noise(10000, 12);
const size_t QuietEnds = 8000 + 40 * SilentFrame.size();
// One that loops a jingle six times between two stretches of programme.
const std::string Looped = Noise(5000, 14) + Repeated(Jingle, 6) + Noise(6000, 15);
const size_t LoopEnds = 5000 + 6 * Jingle.size();
// Programme, ten silent frames, programme, two silent frames, programme.
const std::string Pauses =
    Noise(6000, 16) + Repeated(SilentFrame, 10) + Noise(3000, 17) + Repeated(SilentFrame, 2) + Noise(4000, 18);
const size_t SecondPauseEnds = 6000 + 10 * SilentFrame.size() + 3000 + 2 * SilentFrame.size();
const size_t BurstBeginsInFirstPause = 6000 + 10 * SilentFrame.size() - 2000;

struct SpliceCase {
  const char* name;
  std::string old;
  std::string fresh;
  SpliceVerdict verdict;
  size_t from;
  bool complete = false;  // no more new bytes come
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
    // However often the first new bytes repeat among the old ones, the one place that
    // continues them is found.
    {"WindowRepeatedFarMoreOftenThanOnce", Repeated(Block, 20) + "\x01", Repeated(Block, 20) + "\x01" + Noise(100, 5),
     SpliceVerdict::Continues, 20 * Block.size() + 1},
    // The drop came while the station was quiet: the old bytes go on past the silence, the new
    // ones begin inside it, and only one place fits both.
    {"BurstBeginsInsideDigitalSilence", Quiet.substr(0, QuietEnds + 3000), Quiet.substr(QuietEnds - 2000),
     SpliceVerdict::Continues, 5000},
    {"BurstBeginsInsideALoopedJingle", Looped.substr(0, LoopEnds + 100), Looped.substr(LoopEnds - 7500),
     SpliceVerdict::Continues, 7600},
    {"OldBytesEndInAShortPauseAndTheBurstBeganInALongerOne", Pauses.substr(0, SecondPauseEnds),
     Pauses.substr(BurstBeginsInFirstPause), SpliceVerdict::Continues, SecondPauseEnds - BurstBeginsInFirstPause},
    // Where the audio repeats itself, every overlap sounds the same; the shortest is taken.
    {"SilenceOverlapsSilence", Old + Silence, Silence + Mount.substr(0, 1000), SpliceVerdict::Continues, SpliceShortestOverlap},
    {"BothEndsInsideOneSilence", Noise(6000, 19) + Repeated(SilentFrame, 20), Repeated(SilentFrame, 10) + Noise(2000, 20),
     SpliceVerdict::Continues, SilentFrame.size()},
    {"AMegabyteOfSilence", Old + std::string(1 << 20, '\x55'), std::string(1 << 16, '\x55') + Noise(1000, 21),
     SpliceVerdict::Continues, SpliceShortestOverlap},
    // A reply that has ended holding only old bytes brings nothing new.
    {"ReplyOfOldBytesOnly", Old, Mount.substr(4000, 5000), SpliceVerdict::Continues, 5000, true},
    {"ShortReplyThatEnded", Old, Mount.substr(11900, 400), SpliceVerdict::Continues, 100, true},
    {"ShortReplyOfAnotherStream", Old, Noise(400, 22), SpliceVerdict::NoOverlap, 0, true},
};

class FindSpliceCases : public testing::TestWithParam<SpliceCase> {};

TEST_P(FindSpliceCases, FindsWhereTheNewBytesContinueTheOld) {
  const SpliceCase& splice = GetParam();
  Splice found = FindSplice(splice.old, splice.fresh, splice.complete);
  EXPECT_EQ(found.verdict, splice.verdict);
  if (splice.verdict == SpliceVerdict::Continues) {
    EXPECT_EQ(found.from, splice.from);
  }
}

INSTANTIATE_TEST_SUITE_P(Splices, FindSpliceCases, testing::ValuesIn(SpliceCases),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
