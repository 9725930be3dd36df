#pragma once
// A fixed-size queue of interleaved 16-bit samples between one writer (the stream's decode
// thread) and one reader (the device callback). 16 bits are all a lossy radio stream carries, at
// half the memory of floats. Neither side ever blocks or allocates: the writer is told how much
// fitted, the reader how much there was. The writer may hold its newest samples back from the
// reader, so that it can still change them: a join fades the old stream's end out there.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

using RingSample = int16_t;

struct RingBuffer {
  std::unique_ptr<RingSample[]> samples;  // capacity samples, allocated once
  size_t capacity = 0;                    // in samples
  std::atomic<size_t> written{0};         // samples ever handed to the reader; only the writer stores it
  std::atomic<size_t> read{0};            // samples ever read; only the reader stores it
  size_t staged = 0;                      // writer only: samples ever written, handed on or held back
  size_t held = 0;                        // writer only: how many of the newest it holds back
};

// held: samples the writer holds back, fewer than capacity.
void InitRingBuffer(RingBuffer& ring, size_t capacity, size_t held = 0);

// Samples waiting to be read. Either side may ask.
size_t RingBufferFill(const RingBuffer& ring);

// Writer side: copies as many of count samples as fit and returns that number. All but the
// newest `held` samples are then handed to the reader.
size_t WriteRingBuffer(RingBuffer& ring, const RingSample* source, size_t count);

// Writer side: hands the samples held back to the reader too, at the stream's end.
void ReleaseRingBuffer(RingBuffer& ring);

// Writer side: the samples held back, which the writer may still change; 0 the oldest of them.
size_t RingBufferHeld(const RingBuffer& ring);
RingSample& HeldRingSample(RingBuffer& ring, size_t index);

// Reader side: copies up to count samples and returns how many there were.
size_t ReadRingBuffer(RingBuffer& ring, RingSample* target, size_t count);

// Reader side: drops the zero samples at the front, at most limit of them and in whole units of
// unit samples, and returns how many were dropped.
size_t SkipRingSilence(RingBuffer& ring, size_t limit, size_t unit);
