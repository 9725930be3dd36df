#include "audio/sound/network_reader.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "audio/sound/content_type.h"
#include "audio/sound/network_io.h"
#include "audio/sound/reconnect_loop.h"
#include "audio/sound/splice.h"
#include "audio/sound/start_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bytes taken from the connection at a time: whatever has come, up to this.
constexpr int PieceBytes = 64 * 1024;
// While this much audio is buffered ahead (read ahead at the rate the demuxer measured, and
// decoded), the reader rests between reads: a server sends every frame on its own, and a wake-up
// per frame would cost more than the rest of playing does. Half a second covers a rest two and a
// half times over, and a server that bursts only a second (icecast's 16 KB) keeps that much in
// the decoded ring. An end or a reset is still seen within the rest, and a free finds the reader
// resting rather than in FFmpeg's wait for the socket, which looks at a stop only every 100 ms.
// Until the decoder has audio, the reader takes bytes as they come, so a large tag before the
// audio comes at once.
constexpr double RestAheadSeconds = 0.5;
constexpr std::chrono::milliseconds RestBetweenReads{200};
// Until the demuxer has measured the stream's rate, a connection's new bytes are counted as
// audio of 128 kbit/s, the most common rate, to tell whether it played.
constexpr double AssumedBytesPerSecond = 16000;

enum class Placing {
  Append,  // the connection continues the stream
  Splice,  // a new connection, not yet known to continue the stream
  Join,    // a new connection that is to be joined whatever it holds
};

enum class ConnectionEnd {
  Dropped,   // it ended, failed, stalled or held no stream: connect again
  Over,      // the stream has ended
  Changed,   // the URL serves a playlist now
  Rejected,  // the demuxer cannot read the bytes this connection began
  Stopped,
};

enum class Placed { Going, NotStream, Changed };

struct ConnectionState {
  Placing placing = Placing::Append;
  bool beganSegment = true;    // its bytes began the segment they are in
  std::string contentType;     // as its server named it
  std::string fresh;           // a new connection's bytes, until it is known where they go
  size_t freshLookedAt = 0;    // fresh's size at the last splice search that could not decide
  ReadAheadHistory history;    // how the stream ended before it, for the splice
  uint64_t newBytes = 0;       // bytes it added to the stream
  bool repeatedWhole = false;  // it began with every byte of the stream once more
  Clock::time_point openedAt = Clock::now();
};

double BytesPerSecond(const NetworkReader& reader) {
  double measured = reader.ahead->bytesPerSecond.load();
  return measured > 0 ? measured : AssumedBytesPerSecond;
}

// Seconds of audio between what is heard and what the reader takes next: the decoded audio, and
// the bytes read ahead once the rate is known.
double SecondsBufferedAhead(NetworkReader& reader) {
  double seconds = static_cast<double>(RingBufferFill(*reader.decoded)) / reader.decodedSamplesPerSecond;
  double rate = reader.ahead->bytesPerSecond.load();
  if (rate > 0) seconds += static_cast<double>(ReadAheadBytesWaiting(*reader.ahead)) / rate;
  return seconds;
}

bool AudioLeft(NetworkReader& reader) {
  return ReadAheadBytesWaiting(*reader.ahead) > 0 || RingBufferFill(*reader.decoded) > 0;
}

bool Played(const NetworkReader& reader, const ConnectionState& state) {
  return ConnectionPlayed(static_cast<double>(state.newBytes) / BytesPerSecond(reader), Clock::now() - state.openedAt);
}

void PlaceNew(NetworkReader& reader, ConnectionState& state, Splice splice) {
  std::string_view fresh = state.fresh;
  if (splice.verdict == SpliceVerdict::Continues) {
    if (splice.from < fresh.size()) AppendReadAhead(*reader.ahead, fresh.substr(splice.from));
    state.newBytes += fresh.size() - splice.from;
    state.repeatedWhole = state.history.whole && splice.from == state.history.bytes.size();
  } else {
    AppendReadAheadJoin(*reader.ahead, state.contentType, fresh);
    state.newBytes += fresh.size();
    state.beganSegment = true;
  }
  state.placing = Placing::Append;
  std::string().swap(state.fresh);
  std::string().swap(state.history.bytes);
}

// Puts the bytes just read where they belong: after the stream's bytes, once a new connection
// is known to be the stream and to continue it at a place, or after a join. complete: the
// connection has ended, and what came is all there is.
Placed Place(NetworkReader& reader, ConnectionState& state, std::string_view bytes, bool complete) {
  if (state.placing == Placing::Append) {
    AppendReadAhead(*reader.ahead, bytes);
    state.newBytes += bytes.size();
    return Placed::Going;
  }
  state.fresh.append(bytes);
  switch (KindOfReply(state.contentType, state.fresh, complete)) {
    case ReplyKind::Undecided:
      return Placed::Going;
    case ReplyKind::Page:
      return Placed::NotStream;
    case ReplyKind::Playlist:
      return Placed::Changed;
    case ReplyKind::Stream:
      break;
  }
  // Too little to be the stream: a reply that is, brings at least a few frames.
  if (complete && state.fresh.size() < SpliceWindowBytes) return Placed::NotStream;
  if (state.placing == Placing::Join) {
    PlaceNew(reader, state, {SpliceVerdict::NoOverlap, 0});
    return Placed::Going;
  }
  // A search that could not decide is made again once the new bytes have grown by an eighth,
  // so bytes that keep repeating the old ones cost a bounded number of searches.
  size_t lookAgainAt = state.freshLookedAt + std::max(SpliceWindowBytes, state.freshLookedAt / 8);
  if (!complete && state.fresh.size() < lookAgainAt) return Placed::Going;
  Splice splice = FindSplice(state.history.bytes, state.fresh, complete);
  if (splice.verdict == SpliceVerdict::NeedMore) {
    state.freshLookedAt = state.fresh.size();
    return Placed::Going;
  }
  PlaceNew(reader, state, splice);
  return Placed::Going;
}

ConnectionEnd EndOfConnection(NetworkReader& reader, ConnectionState& state, int read) {
  // FFmpeg calls a close where the body has no length to meet an I/O error.
  bool closed = read == AVERROR_EOF || read == AVERROR(EIO);
  if (state.placing != Placing::Append) {
    Placed placed = Place(reader, state, {}, true);
    if (placed == Placed::Changed) return ConnectionEnd::Changed;
    if (placed == Placed::NotStream) return ConnectionEnd::Dropped;
  }
  if (state.newBytes == 0) return closed && state.repeatedWhole ? ConnectionEnd::Over : ConnectionEnd::Dropped;
  return closed && ConnectionReadWhole(reader.connection) ? ConnectionEnd::Over : ConnectionEnd::Dropped;
}

ConnectionEnd DrainConnection(NetworkReader& reader, ConnectionState& state) {
  std::vector<unsigned char> piece(PieceBytes);
  double takenSinceRest = 0;
  for (;;) {
    ReadAheadRoom room = WaitForReadAheadRoom(*reader.ahead);
    if (room == ReadAheadRoom::Stopped) return ConnectionEnd::Stopped;
    if (room == ReadAheadRoom::Rejected) {
      // Its own bytes cannot be read: it is dropped. Bytes it spliced onto rejected ones go on
      // as a join, for a new demuxer to try.
      if (state.beganSegment) return ConnectionEnd::Rejected;
      state.placing = Placing::Join;
    }
    SetDeadline(reader.limits, ReaderStallLimit);
    int read = avio_read_partial(reader.connection, piece.data(), PieceBytes);
    SetDeadline(reader.limits, {});
    if (StopRequested(reader.limits)) return ConnectionEnd::Stopped;
    if (read <= 0) return EndOfConnection(reader, state, read);
    Placed placed =
        Place(reader, state, std::string_view(reinterpret_cast<const char*>(piece.data()), static_cast<size_t>(read)), false);
    if (placed == Placed::NotStream) return ConnectionEnd::Dropped;
    if (placed == Placed::Changed) return ConnectionEnd::Changed;
    // After a rest the reader takes what came meanwhile before it rests again: a whole piece
    // says more waits, and so does less than half of what played during the rest, since a read
    // stops at an ICY metadata block. Not all of it: a read past what waits would sit in
    // FFmpeg's wait for the socket until the next packet, where a free would wait for it too;
    // a reader that falls behind soon has less than the threshold ahead and reads on.
    takenSinceRest += read;
    double restWorth = reader.ahead->bytesPerSecond.load() * std::chrono::duration<double>(RestBetweenReads).count();
    bool moreWaits = read == PieceBytes || takenSinceRest < restWorth / 2;
    if (moreWaits || SecondsBufferedAhead(reader) < RestAheadSeconds) continue;
    if (!WaitUnlessStopped(reader.limits, RestBetweenReads)) return ConnectionEnd::Stopped;
    takenSinceRest = 0;
  }
}

// Connects again as the policy says. False when the reader was stopped meanwhile or the
// server's certificate was refused.
bool ConnectAgain(NetworkReader& reader, ReconnectPolicy& policy) {
  return RetryUntilOpen(
      policy, reader.limits, [&] { return AudioLeft(reader); },
      [&] {
        SetDeadline(reader.limits, std::chrono::microseconds(NetworkTimeoutMicroseconds));
        int opened = OpenStreamConnection(&reader.connection, reader.url.c_str(), InterruptFor(reader.limits));
        SetDeadline(reader.limits, {});
        return opened >= 0;
      });
}

// A new connection's bytes are spliced on, unless the segment they would continue was
// rejected: its bytes are thrown away, so the new ones begin a segment of their own.
ConnectionState NewConnectionState(NetworkReader& reader, bool afterRejection) {
  ConnectionState state;
  state.placing = afterRejection ? Placing::Join : Placing::Splice;
  state.beganSegment = false;
  state.contentType = ContentTypeOf(reader.connection);
  if (state.placing == Placing::Splice) state.history = CopyReadAheadHistory(*reader.ahead);
  return state;
}

void RunNetworkReader(NetworkReader& reader) {
  ReconnectPolicy policy;
  policy.lastTry = Clock::now();  // the connection handed over was made just now
  ConnectionState state;
  state.contentType = ContentTypeOf(reader.connection);
  for (;;) {
    ConnectionEnd end = DrainConnection(reader, state);
    if (end == ConnectionEnd::Stopped) return;
    bool played = Played(reader, state);
    avio_closep(&reader.connection);
    if (end == ConnectionEnd::Over || end == ConnectionEnd::Changed) {
      EndReadAhead(*reader.ahead, end == ConnectionEnd::Over ? ReadAheadEnd::Over : ReadAheadEnd::Changed);
      return;
    }
    // A connection that ends while its stream is still being opened fails the opening, which
    // has tries of its own.
    if (!WaitUntilReadAheadOpened(*reader.ahead)) return;
    if (played) ResetReconnectPolicy(policy);
    if (!ConnectAgain(reader, policy)) {
      EndReadAhead(*reader.ahead, ReadAheadEnd::Over);
      return;
    }
    bool rejected = TakeReadAheadRejection(*reader.ahead) || end == ConnectionEnd::Rejected;
    state = NewConnectionState(reader, rejected);
  }
}

}  // namespace

bool StartNetworkReader(NetworkReader& reader, AVIOContext*& connection) {
  if (reader.thread.joinable()) {
    avio_closep(&connection);
    return false;
  }
  ClearStop(reader.limits);
  reader.connection = std::exchange(connection, nullptr);
  if (StartThread(reader.thread, [&reader] { RunNetworkReader(reader); })) return true;
  avio_closep(&reader.connection);
  return false;
}

void StopNetworkReader(NetworkReader& reader) {
  RequestStop(reader.limits);
  if (reader.ahead) StopReadAhead(*reader.ahead);
  if (reader.thread.joinable()) reader.thread.join();
  avio_closep(&reader.connection);
}
