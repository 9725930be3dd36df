#pragma once
// A fixed-size queue of interleaved float samples between one writer (the stream's decode thread)
// and one reader (the device callback). Neither side ever blocks or allocates: the writer is told
// how much fitted, the reader how much there was.
#include <atomic>
#include <cstddef>
#include <memory>

struct RingBuffer {
  std::unique_ptr<float[]> samples;     // capacity floats, allocated once
  size_t capacity = 0;                  // in floats
  std::atomic<size_t> written{0};       // floats ever written; only the writer stores it
  std::atomic<size_t> read{0};          // floats ever read; only the reader stores it
};

void InitRingBuffer(RingBuffer& ring, size_t capacity);

// Floats waiting to be read. Either side may ask.
size_t RingBufferFill(const RingBuffer& ring);

// Writer side: copies as many of count floats as fit and returns that number.
size_t WriteRingBuffer(RingBuffer& ring, const float* source, size_t count);

// Reader side: copies up to count floats and returns how many there were.
size_t ReadRingBuffer(RingBuffer& ring, float* target, size_t count);
