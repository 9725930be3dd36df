#pragma once
// The decoding thread of a playing stream. It keeps the channel's ring filled from the stream's
// source. Where the stream is read ahead (network_reader.h), the network reader keeps the bytes
// coming across drops; where a new connection's bytes do not continue the old ones, the thread
// opens a new demuxer and decoder at the join and crossfades into them. HLS is left to its
// demuxer, which on a drop goes on with the next segment, skipping the rest of the one whose
// connection broke and any it cannot fetch. Only when it gives up (its playlist cannot be
// reloaded), or when the URL of a stream read ahead serves a playlist now, is the whole stream
// opened again, as what the URL serves then, with the reconnect policy's waits, the channel
// meanwhile silent. A server whose certificate is refused is not tried again.
#include "audio/sound/stream_record.h"

// Starts the thread; the record's source must be open. False when the system has no thread
// to give.
bool StartStreamThread(StreamRecord& record);

// Asks the thread and the network reader to stop, cuts off any blocked network wait and joins
// them. Harmless when neither started.
void StopStreamThread(StreamRecord& record);
