/*
 * Drives the ring buffer through partial writes and reads, samples held back from the reader, a
 * writer and a reader on separate threads, and the skipping of leading silence. Counting values
 * stand in for sound, so a lost, doubled or reordered sample shows up as a mismatch. The
 * single-threaded tests use a ring of 8, small enough to trace by hand.
 */
#include "audio/sound/ring_buffer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Runs past the 16-bit range on purpose: the values wrap, the order still shows.
std::vector<RingSample> Counting(size_t from, size_t count) {
  std::vector<RingSample> values(count);
  for (size_t i = 0; i < count; ++i) values[i] = static_cast<RingSample>(from + i);
  return values;
}

TEST(RingBuffer, TakesWhatFitsAndGivesBackInOrderAcrossTheWrap) {
  RingBuffer ring;
  InitRingBuffer(ring, 8);
  std::vector<RingSample> taken(8);
  EXPECT_EQ(ReadRingBuffer(ring, taken.data(), 8), 0u) << "empty";
  EXPECT_EQ(WriteRingBuffer(ring, Counting(0, 6).data(), 6), 6u);
  EXPECT_EQ(ReadRingBuffer(ring, taken.data(), 4), 4u);
  EXPECT_EQ(std::vector<RingSample>(taken.begin(), taken.begin() + 4), Counting(0, 4));
  // Two left, six free: the write wraps round the end.
  EXPECT_EQ(WriteRingBuffer(ring, Counting(6, 10).data(), 10), 6u) << "only what fits";
  EXPECT_EQ(RingBufferFill(ring), 8u);
  EXPECT_EQ(ReadRingBuffer(ring, taken.data(), 8), 8u);
  // Reading 4 of the first 6 left 4 and 5 behind; the second write added 6 to 11, so the eight
  // read here are 4 to 11.
  EXPECT_EQ(taken, Counting(4, 8));
  EXPECT_EQ(RingBufferFill(ring), 0u);
}

TEST(RingBuffer, HeldBackSamplesMayStillChangeAndReachTheReaderWhenMoreComeOrOnRelease) {
  RingBuffer ring;
  InitRingBuffer(ring, 8, 3);
  std::vector<RingSample> taken(8);
  EXPECT_EQ(WriteRingBuffer(ring, Counting(0, 5).data(), 5), 5u);
  EXPECT_EQ(RingBufferFill(ring), 2u) << "the newest three held back";
  ASSERT_EQ(RingBufferHeld(ring), 3u);
  // Index 0 is the oldest held sample: of 0 to 4 with three held, that is the 2, which the read
  // below returns as 100.
  HeldRingSample(ring, 0) = 100;
  // Two readable and three held samples leave room for three, so 5, 6 and 7 go in. They become the
  // newest three, and 100, 3 and 4 move on to the reader.
  EXPECT_EQ(WriteRingBuffer(ring, Counting(5, 10).data(), 10), 3u) << "held samples take room too";
  EXPECT_EQ(ReadRingBuffer(ring, taken.data(), 8), 5u);
  EXPECT_EQ(std::vector<RingSample>(taken.begin(), taken.begin() + 5), (std::vector<RingSample>{0, 1, 100, 3, 4}));
  ReleaseRingBuffer(ring);
  EXPECT_EQ(RingBufferHeld(ring), 0u);
  EXPECT_EQ(ReadRingBuffer(ring, taken.data(), 8), 3u);
  EXPECT_EQ(std::vector<RingSample>(taken.begin(), taken.begin() + 3), Counting(5, 3));
}

TEST(RingBuffer, OneWriterAndOneReaderOnTheirOwnThreadsLoseNothing) {
  constexpr size_t Total = 200000;
  RingBuffer ring;
  InitRingBuffer(ring, 1000);
  std::thread writer([&] {
    std::vector<RingSample> all = Counting(0, Total);
    // A write may take less than it is offered when the ring is nearly full, so done advances by
    // the count returned and the rest is offered again.
    for (size_t done = 0; done < Total;) done += WriteRingBuffer(ring, all.data() + done, std::min<size_t>(333, Total - done));
  });
  std::vector<RingSample> received;
  std::vector<RingSample> piece(257);
  while (received.size() < Total) {
    size_t got = ReadRingBuffer(ring, piece.data(), piece.size());
    received.insert(received.end(), piece.begin(), piece.begin() + static_cast<long>(got));
  }
  writer.join();
  EXPECT_EQ(received, Counting(0, Total));
}

struct SilenceCase {
  const char* name;
  std::vector<RingSample> waiting;
  size_t limit;
  size_t skipped;  // in stereo: whole frames only
};

TEST(RingBuffer, SkipsLeadingSilenceInWholeFramesUpToItsLimit) {
  const SilenceCase cases[] = {
      {"silence, then sound", {0, 0, 0, 0, 5, 6}, 100, 4},
      {"sound at once", {3, 0, 0, 0}, 100, 0},
      {"sound in the right channel of a frame", {0, 0, 0, 9, 1, 1}, 100, 2},
      {"only silence so far", {0, 0, 0, 0}, 100, 4},
      {"more silence than the limit", {0, 0, 0, 0, 0, 0, 7, 7}, 4, 4},
      {"nothing waiting", {}, 100, 0},
  };
  for (const SilenceCase& c : cases) {
    RingBuffer ring;
    InitRingBuffer(ring, 8);
    // Moved on first, so the silence runs across the end of the storage.
    std::vector<RingSample> scratch(5);
    WriteRingBuffer(ring, Counting(1, 5).data(), 5);
    ReadRingBuffer(ring, scratch.data(), 5);
    if (!c.waiting.empty()) {
      ASSERT_EQ(WriteRingBuffer(ring, c.waiting.data(), c.waiting.size()), c.waiting.size()) << c.name;
    }
    // With 0, 0, 0, 9 waiting, three samples are silent but only two are skipped: the second frame
    // has sound on its right, and splitting it would swap the channels.
    EXPECT_EQ(SkipRingSilence(ring, c.limit, 2), c.skipped) << c.name;
    std::vector<RingSample> rest(8);
    rest.resize(ReadRingBuffer(ring, rest.data(), rest.size()));
    EXPECT_EQ(rest, std::vector<RingSample>(c.waiting.begin() + static_cast<long>(c.skipped), c.waiting.end()))
        << c.name;
  }
}

}  // namespace
