#pragma once
// Reading, decoding and buffering one stream: the work that runs on the decoding thread.
#include "audio/sound/stream_record.h"

enum class DecodeStatus {
  Progress,  // a packet was handled; call again
  Dropped,   // the connection ended or failed
  Stopped,   // free asked the stream to stop
};

// Reads one packet and, if it is audio, decodes it into the channel's ring, waiting while the
// ring is full. Packets the decoder rejects are skipped: a bad frame is no reason to drop.
DecodeStatus DecodeNextPacket(StreamRecord& record);

// Decodes until the channel holds enough to start without running dry. False when the
// connection ended before anything could be played.
bool FillBeforePlay(StreamRecord& record);
