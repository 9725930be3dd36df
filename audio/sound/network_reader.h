#pragma once
// The network side of a stream read ahead: a thread that owns the stream's connection and drains
// it into the stream's read-ahead as fast as it delivers, up to the read-ahead's bound, and so
// sees at once when the connection ends, fails or stalls, while seconds of audio are still
// buffered. Once a demuxer was opened over its bytes (until then, a connection that ends fails
// the opening), it connects again as the reconnect policy says, while the buffer plays on, and
// splices the new connection's bytes onto the old ones where they continue them (splice.h), or
// joins them where they do not. A reply that is not the stream (a web page, nothing, only bytes
// already received) is a failed try and never reaches the read-ahead; a playlist where the stream
// was ends the read-ahead as changed, for the stream to be opened anew. A stream whose server
// said its length and sent all of it is over and not connected again, and so is one whose
// server, asked again, sends every byte of the stream once more and ends there (a file served
// without a length); a stream whose server's certificate is refused is given up.
#include <chrono>
#include <string>
#include <thread>

#include "audio/sound/read_ahead.h"
#include "audio/sound/ring_buffer.h"
#include "audio/sound/wait_limits.h"

// A connection that delivers nothing for this long counts as dropped: the buffer covers the
// reconnect, and a reconnect's burst repeats what the stall held back.
constexpr std::chrono::milliseconds ReaderStallLimit{2000};

struct NetworkReader {
  // Set once, before the first start.
  std::string url;
  ReadAhead* ahead = nullptr;
  const RingBuffer* decoded = nullptr;  // the audio decoded from the bytes taken, not played yet
  double decodedSamplesPerSecond = 0;
  // The reader thread's own, from its start to its stop.
  AVIOContext* connection = nullptr;
  WaitLimits limits;
  std::thread thread;
};

// Starts the reader on connection, which it takes over (null afterwards). False, the connection
// closed, when the system has no thread to give or the reader still runs.
bool StartNetworkReader(NetworkReader& reader, AVIOContext*& connection);

// Ends the reader and closes its connection; the read-ahead's waits end too. Harmless when it
// never started; it may be started again afterwards.
void StopNetworkReader(NetworkReader& reader);
