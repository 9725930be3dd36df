#pragma once
// Reading, decoding and buffering one stream: the work that runs on the decoding thread.
#include "audio/sound/stream_record.h"

enum class DecodeStatus {
  Progress,  // a packet was handled; call again
  Dropped,   // the demuxer's bytes ended or failed
  Stopped,   // free asked the stream to stop
};

// Hands on what the fill left over, then reads one packet and, if it is audio, decodes it into
// the channel's ring, waiting while the ring is full. Packets the decoder rejects are skipped: a
// bad frame is no reason to drop.
DecodeStatus DecodeNextPacket(StreamRecord& record);

// Decodes until the channel holds enough to start without running dry, the ring is full, or the
// stream's deadline has passed; a frame longer than the ring stays, converted in part, for the
// stream's thread. False when nothing could be played by then.
bool FillBeforePlay(StreamRecord& record);

// Hands on the frames the decoder still holds once its bytes have ended, waiting for room.
DecodeStatus FinishDecoding(StreamRecord& record);

// A new source follows the old one: its first samples are mixed into the old one's held-back
// end, fading in as that fades out, so the join is one short crossfade instead of a click.
void BeginJoinFade(StreamRecord& record);
