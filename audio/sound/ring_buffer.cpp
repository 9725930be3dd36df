/*
 * Queues samples between one writing and one reading thread without a lock. The counts keep read
 * <= written <= staged and are reduced modulo the capacity only to find a slot. The writer copies
 * in up to staged but publishes through written, holding back the newest samples so that it can
 * still change them; the reader goes no further than written.
 */
#include "audio/sound/ring_buffer.h"

#include <algorithm>
#include <cstring>

void InitRingBuffer(RingBuffer& ring, size_t capacity, size_t held) {
  ring.samples = std::make_unique<RingSample[]>(capacity);
  ring.capacity = capacity;
  ring.written.store(0);
  ring.read.store(0);
  ring.staged = 0;
  ring.held = held;
}

size_t RingBufferFill(const RingBuffer& ring) {
  return ring.written.load(std::memory_order_acquire) - ring.read.load(std::memory_order_acquire);
}

namespace {

// Copies count samples between the ring at position start (a running count) and flat memory,
// in at most two pieces where the ring wraps.
void CopyAround(size_t capacity, size_t start, size_t count, auto copyPiece) {
  // With capacity 8, start 14 and count 5, two samples go at offset 6 and three at offset 0.
  size_t offset = start % capacity;
  size_t first = std::min(count, capacity - offset);
  copyPiece(offset, 0, first);
  if (first < count) copyPiece(0, first, count - first);
}

}  // namespace

size_t WriteRingBuffer(RingBuffer& ring, const RingSample* source, size_t count) {
  size_t staged = ring.staged;
  // Held samples take up room too, so space is counted from staged. The acquire pairs with the
  // reader's release: a slot is reused only after it was copied out.
  size_t space = ring.capacity - (staged - ring.read.load(std::memory_order_acquire));
  count = std::min(count, space);
  CopyAround(ring.capacity, staged, count, [&](size_t ringAt, size_t flatAt, size_t n) {
    std::memcpy(ring.samples.get() + ringAt, source + flatAt, n * sizeof(RingSample));
  });
  ring.staged = staged + count;
  size_t handOn = ring.staged - std::min(ring.staged, ring.held);
  // After ReleaseRingBuffer, written may be ahead of handOn: with 4 held, 10 released and 2 more
  // staged, handOn is 8 and written must stay at 10.
  if (handOn > ring.written.load(std::memory_order_relaxed)) ring.written.store(handOn, std::memory_order_release);
  return count;
}

void ReleaseRingBuffer(RingBuffer& ring) { ring.written.store(ring.staged, std::memory_order_release); }

size_t RingBufferHeld(const RingBuffer& ring) { return ring.staged - ring.written.load(std::memory_order_relaxed); }

RingSample& HeldRingSample(RingBuffer& ring, size_t index) {
  return ring.samples[(ring.written.load(std::memory_order_relaxed) + index) % ring.capacity];
}

size_t ReadRingBuffer(RingBuffer& ring, RingSample* target, size_t count) {
  size_t read = ring.read.load(std::memory_order_relaxed);
  size_t fill = ring.written.load(std::memory_order_acquire) - read;
  count = std::min(count, fill);
  CopyAround(ring.capacity, read, count, [&](size_t ringAt, size_t flatAt, size_t n) {
    std::memcpy(target + flatAt, ring.samples.get() + ringAt, n * sizeof(RingSample));
  });
  ring.read.store(read + count, std::memory_order_release);
  return count;
}

size_t SkipRingSilence(RingBuffer& ring, size_t limit, size_t unit) {
  size_t read = ring.read.load(std::memory_order_relaxed);
  size_t fill = std::min(ring.written.load(std::memory_order_acquire) - read, limit);
  size_t zeros = 0;
  while (zeros < fill && ring.samples[(read + zeros) % ring.capacity] == 0) ++zeros;
  // Skips whole units only, so the channels keep their order: 7 zeros with a unit of 2 skip 6.
  zeros -= zeros % unit;
  ring.read.store(read + zeros, std::memory_order_release);
  return zeros;
}
