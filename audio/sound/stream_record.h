#pragma once
// Everything one created stream holds. The control thread creates and frees it; in between its
// source and resampler belong to the thread that decodes (the control thread while the stream
// is created, the stream's own thread from then on), and its channel is shared with the device
// callback as output_device.h says.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "audio/sound/output_device.h"
#include "audio/sound/resampler.h"
#include "audio/sound/stream_source.h"

struct StreamRecord {
  std::string url;                           // as created; never changes
  StreamSource source;                       // the current connection, closed between reconnects
  Resampler resampler;
  PlaybackChannel channel;
  size_t samplesSinceOpen = 0;               // decoded since the current connection was made
  std::atomic<bool> stopRequested{false};    // set once by free; every wait ends on it
  std::atomic<int64_t> deadlineNanoseconds{0};  // steady clock; a blocked open or read past it gives up; 0 none
  std::mutex wakeLock;                       // with wake: lets free end a wait at once
  std::condition_variable wake;
  std::thread thread;                        // the network-and-decode thread once playing
};

// Gives a blocked open or read of this stream up from now + limit on (or never, for zero).
void SetStreamDeadline(StreamRecord& record, std::chrono::nanoseconds limit);

// True once the deadline set last has passed.
bool StreamPastDeadline(const StreamRecord& record);

// Waits up to delay; false when a stop was requested meanwhile.
bool WaitUnlessStopped(StreamRecord& record, std::chrono::nanoseconds delay);

// Connects the record's source, cut off by a stop request or the deadline.
bool OpenRecordSource(StreamRecord& record, std::string& failure);
