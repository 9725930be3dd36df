#pragma once
// A fixed-size queue of interleaved 16-bit samples between one writer (the stream's decode
// thread) and one reader (the device callback). 16 bits are all a lossy radio stream carries, at
// half the memory of floats. Neither side ever blocks or allocates: the writer is told how much
// fitted, the reader how much there was.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

using RingSample = int16_t;

struct RingBuffer {
  std::unique_ptr<RingSample[]> samples;  // capacity samples, allocated once
  size_t capacity = 0;                    // in samples
  std::atomic<size_t> written{0};         // samples ever written; only the writer stores it
  std::atomic<size_t> read{0};            // samples ever read; only the reader stores it
};

void InitRingBuffer(RingBuffer& ring, size_t capacity);

// Samples waiting to be read. Either side may ask.
size_t RingBufferFill(const RingBuffer& ring);

// Writer side: copies as many of count samples as fit and returns that number.
size_t WriteRingBuffer(RingBuffer& ring, const RingSample* source, size_t count);

// Reader side: copies up to count samples and returns how many there were.
size_t ReadRingBuffer(RingBuffer& ring, RingSample* target, size_t count);

// Reader side: drops the zero samples at the front, at most limit of them and in whole units of
// unit samples, and returns how many were dropped.
size_t SkipRingSilence(RingBuffer& ring, size_t limit, size_t unit);
