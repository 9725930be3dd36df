#pragma once
// Everything one created stream holds. The control thread creates and frees it; in between its
// source and resampler belong to the thread that decodes (the control thread while the stream
// is created, the stream's own thread from then on), its network reader and the reader's
// connection to the reader alone (network_reader.h), its read-ahead to both (read_ahead.h), and
// its channel is shared with the device callback as output_device.h says.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "audio/sound/network_reader.h"
#include "audio/sound/output_device.h"
#include "audio/sound/read_ahead.h"
#include "audio/sound/resampler.h"
#include "audio/sound/stream_source.h"
#include "audio/sound/wait_limits.h"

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
  WaitLimits limits;                         // the decoding side's waits; free stops them
  HandedLimits connectionLimits;             // the stream's own connection's: the decoding side's
                                             // until the network reader takes it over
  bool readsAhead = false;                   // decoding side: the source reads readAhead, which
  ReadAhead readAhead;                       // the reader fills
  NetworkReader reader;
  std::thread thread;                        // the decoding thread once playing
};

// Sets up what the record's parts know of each other; once, before anything is opened.
void InitStreamRecord(StreamRecord& record, const std::string& url);

// Gives a blocked open or read of the decoding side up from now + limit on (or never, for zero).
void SetStreamDeadline(StreamRecord& record, std::chrono::nanoseconds limit);

// Connects the record's source and opens its decoder, cut off by a stop request or the deadline:
// HLS as it is, any other stream through a network reader that it starts. Whatever it started
// is stopped again when it fails.
bool OpenRecordSource(StreamRecord& record, std::string& failure);

// Closes the source and ends the network reader, if either is open.
void CloseRecordSource(StreamRecord& record);
