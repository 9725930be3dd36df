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
  EXPECT_EQ(taken, Counting(4, 8));
  EXPECT_EQ(RingBufferFill(ring), 0u);
}

TEST(RingBuffer, OneWriterAndOneReaderOnTheirOwnThreadsLoseNothing) {
  constexpr size_t Total = 200000;
  RingBuffer ring;
  InitRingBuffer(ring, 1000);
  std::thread writer([&] {
    std::vector<RingSample> all = Counting(0, Total);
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

}  // namespace
