#pragma once
// The network side of a stream read ahead: a thread that drains the connection into the
// stream's read-ahead as fast as it delivers, up to the read-ahead's bound, and so sees at once
// when the connection ends, fails or stalls, while seconds of audio are still buffered. It then
// connects again at once, while the buffer plays on, and splices the new connection's bytes onto
// the old ones where they continue them (splice.h), or joins them where they do not. Only
// attempts that fail wait before the next, as the reconnect policy says. A stream whose server
// said its length and sent all of it is over and not connected again, and so is one whose
// server, asked again, sends only the bytes it ended with and ends there (a file served without
// a length); a stream whose server's certificate is refused is given up.
#include "audio/sound/stream_record.h"

// A connection that delivers nothing for this long counts as dropped: the buffer covers the
// reconnect, and a reconnect's burst repeats what the stall held back.
constexpr std::chrono::milliseconds ReaderStallLimit{2000};

// Starts the reader on record.readerConnection, which it takes over. False when the system has
// no thread to give.
bool StartNetworkReader(StreamRecord& record);

// Ends the reader (the record's stop must be requested first) and closes its connection.
// Harmless when it never started.
void StopNetworkReader(StreamRecord& record);
