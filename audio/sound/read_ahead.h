#pragma once
// The compressed bytes of a stream between its network reader and its demuxer: read ahead of the
// demuxer as fast as the connection delivers, up to a bound, and kept for a while after the
// demuxer has taken them, so that a new connection can be spliced onto the old one (splice.h).
// Where a new connection does not continue the old one, a join marks where its bytes begin; the
// demuxer sees the end of its stream there and a new demuxer takes the bytes after it.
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

struct ReadAhead {
  std::mutex lock;                       // guards everything but aheadBytesMost
  std::condition_variable bytesCame;     // the demuxer waits on it: bytes, a join, the end or a stop
  std::condition_variable roomMade;      // the reader waits on it: room, or a stop
  std::vector<uint8_t> bytes;            // kept bytes; bytes[0] is the stream's byte `first`
  uint64_t first = 0;
  uint64_t taken = 0;                    // the demuxer has taken every byte before this one
  uint64_t received = 0;                 // every byte before this one has come
  std::deque<ReadAheadJoin> joins;       // oldest first, none before `taken`
  bool over = false;                     // the stream has ended: nothing comes after `received`
  bool stopped = false;                  // free asked: every wait ends
  bool rejected = false;                 // the demuxer cannot read the current connection's bytes
  std::chrono::steady_clock::time_point deadline{};  // the demuxer's waits give up then; none if zero
  std::atomic<size_t> aheadBytesMost{ReadAheadBytesLeast};  // bound on received - taken
};

enum class ReadAheadRoom {
  Room,      // the reader may read more
  Rejected,  // the demuxer cannot read the current connection's bytes: drop it
  Stopped,
};

// Network reader: waits until there is room for more bytes.
ReadAheadRoom WaitForReadAheadRoom(ReadAhead& ahead);

// Network reader: bytes received that the demuxer has not taken yet.
uint64_t ReadAheadBytesWaiting(ReadAhead& ahead);

// Network reader: appends bytes that continue the ones received before.
void AppendReadAhead(ReadAhead& ahead, std::string_view bytes);

// Network reader: appends the first bytes of a connection that does not continue the last one.
void AppendReadAheadJoin(ReadAhead& ahead, const std::string& contentType, std::string_view bytes);

// Network reader: the stream has ended, nothing more comes.
void EndReadAhead(ReadAhead& ahead);

// Network reader: how the bytes received so far end, for a new connection to be spliced on
// (splice.h); the view is valid while the callback runs, which holds the demuxer off.
template <typename Look>
auto LookAtReadAheadEnd(ReadAhead& ahead, Look look) {
  std::lock_guard<std::mutex> guard(ahead.lock);
  uint64_t from = ahead.received - std::min<uint64_t>(ahead.received - ahead.first, ReadAheadHistoryBytes);
  return look(std::string_view(reinterpret_cast<const char*>(ahead.bytes.data()) + (from - ahead.first),
                               static_cast<size_t>(ahead.received - from)));
}

// Either side: ends every wait at once, for good.
void StopReadAhead(ReadAhead& ahead);

// The demuxer's waits give up at this moment (or never, for a zero time point).
void SetReadAheadDeadline(ReadAhead& ahead, std::chrono::steady_clock::time_point deadline);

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

// Decoding thread: at a join, goes past it and gives the new connection's Content-Type.
std::string PassReadAheadJoin(ReadAhead& ahead);

// Decoding thread: the current connection's bytes cannot be read; the reader drops it, and its
// bytes are thrown away until the next join. The place reached then.
ReadAheadPlace RejectReadAheadBytes(ReadAhead& ahead);
