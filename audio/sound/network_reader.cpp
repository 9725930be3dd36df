#include "audio/sound/network_reader.h"

#include <string>
#include <vector>
#include <system_error>

#include "audio/sound/network_io.h"
#include "audio/sound/splice.h"

namespace {

// Bytes taken from the connection at a time: whatever has come, up to this.
constexpr int PieceBytes = 64 * 1024;
// Once this much waits for the demuxer (a second of 128 kbit/s), or the decoded ring is half
// full, the reader rests between reads and takes what came meanwhile at once: a server sends
// every frame on its own, and a wake-up per frame would cost more than the rest of playing
// does. An end or a reset is still seen within the rest, with seconds buffered, and a free finds
// the reader resting rather than in FFmpeg's wait for the socket, which looks at a stop only
// every 100 ms.
constexpr uint64_t RestAheadBytes = 16 * 1024;
constexpr std::chrono::milliseconds RestBetweenReads{200};

enum class Placing {
  Append,  // the connection continues the stream
  Splice,  // a new connection, not yet known to continue the stream
  Join,    // a new connection that is to be joined whatever it holds
};

enum class ConnectionEnd { Dropped, Over, Rejected, Stopped };

struct ReaderState {
  Placing placing = Placing::Append;
  std::string fresh;        // a new connection's bytes, until it is known where they go
  std::string contentType;  // the current connection's
  bool broughtNew = false;  // the current connection has added to the stream
  bool repeated = false;    // it began with the stream's last bytes
};

void PlaceNew(StreamRecord& record, ReaderState& state, Splice splice) {
  std::string_view fresh = state.fresh;
  if (splice.verdict == SpliceVerdict::Continues) {
    if (splice.from < fresh.size()) AppendReadAhead(record.readAhead, fresh.substr(splice.from));
    state.broughtNew = splice.from < fresh.size();
    state.repeated = true;
  } else {
    AppendReadAheadJoin(record.readAhead, state.contentType, fresh);
    state.broughtNew = true;
  }
  state.placing = Placing::Append;
  std::string().swap(state.fresh);
}

// Puts the bytes just read where they belong: after the stream's bytes, once a new connection
// is known to continue them at a place, or after a join.
void Place(StreamRecord& record, ReaderState& state, std::string_view bytes) {
  if (state.placing == Placing::Append) {
    AppendReadAhead(record.readAhead, bytes);
    state.broughtNew = true;
    return;
  }
  state.fresh.append(bytes);
  Splice splice{SpliceVerdict::NoOverlap, 0};
  if (state.placing == Placing::Splice) {
    splice = LookAtReadAheadEnd(record.readAhead, [&](std::string_view old) { return FindSplice(old, state.fresh); });
  }
  if (splice.verdict != SpliceVerdict::NeedMore) PlaceNew(record, state, splice);
}

ConnectionEnd DrainConnection(StreamRecord& record, ReaderState& state) {
  std::vector<unsigned char> piece(PieceBytes);
  for (;;) {
    ReadAheadRoom room = WaitForReadAheadRoom(record.readAhead);
    if (room == ReadAheadRoom::Stopped) return ConnectionEnd::Stopped;
    if (room == ReadAheadRoom::Rejected) return ConnectionEnd::Rejected;
    SetReaderDeadline(record, ReaderStallLimit);
    int read = avio_read_partial(record.readerConnection, piece.data(), PieceBytes);
    SetReaderDeadline(record, {});
    if (record.stopRequested.load()) return ConnectionEnd::Stopped;
    if (read <= 0) {
      // Over: the server said the length and sent it all, or, asked again, sent nothing but the
      // stream's last bytes and closed where they end, as a file without a length does (FFmpeg
      // calls that close an I/O error, the body having no length to meet).
      bool closed = read == AVERROR_EOF || read == AVERROR(EIO);
      bool over = closed && (ConnectionReadWhole(record.readerConnection) || (state.repeated && !state.broughtNew));
      return over ? ConnectionEnd::Over : ConnectionEnd::Dropped;
    }
    Place(record, state, std::string_view(reinterpret_cast<const char*>(piece.data()), static_cast<size_t>(read)));
    bool covered = ReadAheadBytesWaiting(record.readAhead) >= RestAheadBytes ||
                   RingBufferFill(record.channel.ring) >= record.channel.ring.capacity / 2;
    if (covered && !WaitUnlessStopped(record, RestBetweenReads)) return ConnectionEnd::Stopped;
  }
}

// One attempt to connect the reader again, within the network's time-out.
bool OpenConnectionAgain(StreamRecord& record) {
  SetReaderDeadline(record, std::chrono::microseconds(NetworkTimeoutMicroseconds));
  int opened = OpenStreamConnection(&record.readerConnection, record.url.c_str(), StreamInterrupt(record));
  SetReaderDeadline(record, {});
  return opened >= 0;
}

void RunNetworkReader(StreamRecord& record) {
  ReconnectPolicy policy;
  ReaderState state;
  for (;;) {
    ConnectionEnd end = DrainConnection(record, state);
    avio_closep(&record.readerConnection);
    if (end == ConnectionEnd::Stopped) return;
    bool held = state.broughtNew && end != ConnectionEnd::Rejected;
    if (held) ResetReconnectPolicy(policy);
    if (end == ConnectionEnd::Over || !ReconnectRecord(record, policy, held, OpenConnectionAgain)) {
      EndReadAhead(record.readAhead);
      return;
    }
    // Bytes that follow rejected ones are never spliced onto them: they were thrown away.
    state = ReaderState{end == ConnectionEnd::Rejected ? Placing::Join : Placing::Splice, {},
                        ContentTypeOf(record.readerConnection)};
  }
}

}  // namespace

bool StartNetworkReader(StreamRecord& record) {
  try {
    record.reader = std::thread(RunNetworkReader, std::ref(record));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void StopNetworkReader(StreamRecord& record) {
  StopReadAhead(record.readAhead);
  if (record.reader.joinable()) record.reader.join();
  avio_closep(&record.readerConnection);
}
