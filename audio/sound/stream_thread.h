#pragma once
// The network-and-decode thread of a playing stream. It keeps the channel's ring filled and,
// when the connection drops while the stream is not freed, connects again with back-off;
// meanwhile the channel runs dry and plays silence. A server whose certificate is refused is
// not tried again.
#include "audio/sound/stream_record.h"

// Starts the thread; the record's source must be open. False when the system has no thread
// to give.
bool StartStreamThread(StreamRecord& record);

// Asks the thread to stop, cuts off any blocked network wait and joins it. Harmless when the
// thread never started.
void StopStreamThread(StreamRecord& record);
