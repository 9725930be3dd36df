#pragma once
// The compressed bytes of a stream between its network reader and its demuxer: read ahead of the
// demuxer as fast as the connection delivers, up to a bound, and kept for a while after the
// demuxer has taken them, so that a new connection can be spliced onto the old one (splice.h).
// Where a new connection does not continue the old one, a join marks where its bytes begin; the
// demuxer sees the end of its stream there and a new demuxer takes the bytes after it. The
// stretches between joins are segments, counted from 0; a demuxer that cannot read a segment's
// bytes rejects that segment, and only the connection writing into it hears of it.
//
// Threading: the network reader appends; the decoding thread reads through the AVIOContext
// that OpenReadAheadReader gives. Each side waits only for the other, a stop or the deadline.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
}

// Read ahead at least this much, whatever the stream's rate: a minute of 128 kbit/s.
constexpr size_t ReadAheadBytesLeast = 1 << 20;
// Read ahead at most this much, however fast a stream claims to be: a minute of 8 Mbit/s.
constexpr size_t ReadAheadBytesMost = 64 << 20;
// How long the read-ahead may last at the stream's rate, within the two bounds above.
constexpr double ReadAheadSeconds = 60;
// Bytes kept after the demuxer has taken them: a reconnect's burst is looked for in these and in
// the ones still ahead. Servers burst 64 KB to a few hundred; this is a minute of 128 kbit/s.
constexpr size_t ReadAheadHistoryBytes = 1 << 20;

struct ReadAheadJoin {
  uint64_t at = 0;          // the new connection's first byte
  std::string contentType;  // as its server named it
};

enum class ReadAheadEnd {
  None,     // more may come
  Over,     // the stream has ended: nothing comes after `received`
  Changed,  // the URL serves another kind of stream now, to be opened anew once these bytes are played
};

struct ReadAhead {
  std::mutex lock;                       // guards everything but the atomics
  std::condition_variable bytesCame;     // the demuxer waits on it: bytes, a join, the end or a stop
  std::condition_variable roomMade;      // the reader waits on it: room, a rejection, or a stop
  std::vector<uint8_t> bytes;            // kept bytes; bytes[0] is the stream's byte `first`
  uint64_t first = 0;
  uint64_t taken = 0;                    // the demuxer has taken every byte before this one
  uint64_t received = 0;                 // every byte before this one has come
  std::deque<ReadAheadJoin> joins;       // oldest first, none before `taken`
  uint64_t segmentsAppended = 0;         // joins appended: the reader writes into this segment
  uint64_t segmentsTaken = 0;            // joins passed: the demuxer reads this one
  std::optional<uint64_t> rejected;      // the segment whose bytes the demuxer cannot read
  ReadAheadEnd end = ReadAheadEnd::None;
  bool opened = false;                   // a demuxer and decoder were opened over these bytes
  bool endedUnopened = false;            // `end` is the reader's first connection ending before that
  bool stopped = false;                  // free asked: every wait ends
  std::chrono::steady_clock::time_point deadline{};  // the demuxer's waits give up then; none if zero
  std::atomic<size_t> aheadBytesMost{ReadAheadBytesLeast};  // bound on received - taken
  std::atomic<double> bytesPerSecond{0};  // the stream's rate as the demuxer took it; 0 until known
};

enum class ReadAheadRoom {
  Room,      // the reader may read more
  Rejected,  // the demuxer cannot read the segment the reader writes into
  Stopped,
};

// Network reader: waits until there is room for more bytes, or a rejection of its segment.
ReadAheadRoom WaitForReadAheadRoom(ReadAhead& ahead);

// Network reader: whether the segment it writes into was rejected; forgets the rejection.
bool TakeReadAheadRejection(ReadAhead& ahead);

// Network reader: bytes received that the demuxer has not taken yet.
uint64_t ReadAheadBytesWaiting(ReadAhead& ahead);

// Network reader: appends bytes that continue the ones received before.
void AppendReadAhead(ReadAhead& ahead, std::string_view bytes);

// Network reader: appends the first bytes of a connection that does not continue the last one,
// beginning a new segment.
void AppendReadAheadJoin(ReadAhead& ahead, const std::string& contentType, std::string_view bytes);

// Network reader: nothing more comes, for the reason given.
void EndReadAhead(ReadAhead& ahead, ReadAheadEnd end);

// Network reader: its connection ended; whether a demuxer was opened over its bytes, which is
// waited for. Until then, the stream counts as over, so that an opening that still waits for
// bytes fails at once; an opening that succeeds all the same takes that back. False when
// stopped, or when the opening failed.
bool WaitUntilReadAheadOpened(ReadAhead& ahead);

// Decoding side: a demuxer and decoder were opened over the bytes; the reader may connect again.
void NoteReadAheadOpened(ReadAhead& ahead);

struct ReadAheadHistory {
  std::string bytes;   // the last bytes received, at most ReadAheadHistoryBytes
  bool whole = false;  // they are every byte of the stream since its first, from one segment
};

// Network reader: a copy of how the bytes received so far end, for a new connection to be
// spliced on (splice.h) without holding the demuxer off while it is looked for.
ReadAheadHistory CopyReadAheadHistory(ReadAhead& ahead);

// Either side: ends every wait at once, for good.
void StopReadAhead(ReadAhead& ahead);

// The demuxer's waits give up at this moment (or never, for a zero time point).
void SetReadAheadDeadline(ReadAhead& ahead, std::chrono::steady_clock::time_point deadline);

// Empties it for a new source, as if just made; neither side may use it meanwhile.
void ResetReadAhead(ReadAhead& ahead);

// A reading AVIOContext over the bytes from `taken` on, up to the next join or the end; null
// when out of memory. Used by the decoding thread only.
AVIOContext* OpenReadAheadReader(ReadAhead& ahead);
void CloseReadAheadReader(AVIOContext*& reader);

enum class ReadAheadPlace {
  Within,  // bytes of the current connection may still come
  AtJoin,  // every byte before a join is taken
  AtEnd,   // every byte is taken and the stream has ended, or it was stopped
};

// Decoding thread: where the demuxer has got to.
ReadAheadPlace FindReadAheadPlace(ReadAhead& ahead);

// Decoding thread: why nothing more comes (None while more may).
ReadAheadEnd FindReadAheadEnd(ReadAhead& ahead);

// Decoding thread: at a join, goes past it and gives the new connection's Content-Type.
std::string PassReadAheadJoin(ReadAhead& ahead);

// Decoding thread: the current segment's bytes cannot be read; the reader hears of it, and the
// segment's bytes are thrown away until the next join. The place reached then.
ReadAheadPlace RejectReadAheadBytes(ReadAhead& ahead);
