#pragma once
// Everything one created stream holds. The control thread creates and frees it; in between its
// source and resampler belong to the thread that decodes (the control thread while the stream
// is created, the stream's own thread from then on), its network reader's connection to the
// reader's thread, its read-ahead to both (read_ahead.h), and its channel is shared with the
// device callback as output_device.h says.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "audio/sound/output_device.h"
#include "audio/sound/read_ahead.h"
#include "audio/sound/reconnect_policy.h"
#include "audio/sound/resampler.h"
#include "audio/sound/stream_source.h"

struct StreamRecord {
  std::string url;                           // as created; never changes
  StreamSource source;                       // what the decoding thread reads and decodes
  Resampler resampler;
  PlaybackChannel channel;
  size_t samplesSinceOpen = 0;               // decoded since the current source was opened
  size_t fadeFrames = 0;                     // decoding thread: the crossfade of the last join, if
  size_t fadeDone = 0;                       // one is under way, and how far it has got, and the
  size_t joinSilenceLeft = 0;                // digital silence still to skip where it begins
  std::atomic<uint32_t> joins{0};            // joins heard: new bytes that did not continue the old
  std::atomic<bool> stopRequested{false};    // set once by free; every wait ends on it
  std::atomic<int64_t> deadlineNanoseconds{0};  // steady clock; a blocked open or read past it gives up; 0 none
  std::atomic<int64_t> readerDeadlineNanoseconds{0};  // the same for the network reader's connection
  std::mutex wakeLock;                       // with wake: lets free end a wait at once
  std::condition_variable wake;
  bool readsAhead = false;                   // set at creation: a network reader feeds readAhead
  ReadAhead readAhead;
  AVIOContext* readerConnection = nullptr;   // the network reader's current connection
  std::thread reader;                        // the network reader, for a stream read ahead
  std::thread thread;                        // the decoding thread once playing
};

// Gives a blocked open or read of this stream up from now + limit on (or never, for zero).
void SetStreamDeadline(StreamRecord& record, std::chrono::nanoseconds limit);

// The same for the network reader's connection alone.
void SetReaderDeadline(StreamRecord& record, std::chrono::nanoseconds limit);

// True once the deadline set last has passed.
bool StreamPastDeadline(const StreamRecord& record);

// Waits up to delay; false when a stop was requested meanwhile.
bool WaitUnlessStopped(StreamRecord& record, std::chrono::nanoseconds delay);

// Tries open until it succeeds: at once when immediately is set, and after the policy's wait
// before every other attempt. False when the stream was stopped meanwhile or its server turned
// out untrustworthy (a refused certificate is not tried again).
bool ReconnectRecord(StreamRecord& record, ReconnectPolicy& policy, bool immediately, bool (*open)(StreamRecord&));

// What FFmpeg asks during every blocking wait of the stream's connections: a stop, or a deadline.
AVIOInterruptCB StreamInterrupt(StreamRecord& record);

// Connects the record's source and opens its decoder, cut off by a stop request or the deadline:
// at creation through a network reader, which it starts (but HLS without), and at a reconnect
// of HLS as at its creation.
bool OpenRecordSource(StreamRecord& record, std::string& failure);
