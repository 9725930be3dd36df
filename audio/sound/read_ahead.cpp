/*
 * Holds a stream's bytes in one buffer between the thread that appends them and the demuxer that
 * pulls them through an AVIOContext callback, both working under one lock. Positions are counted
 * from the stream's first byte and keep first <= taken <= received, with the buffer holding
 * exactly first to received. Appending moves received and wakes the demuxer; taking moves taken,
 * may trim the front and wakes the reader. A join limits what can be taken until PassReadAheadJoin
 * removes it, so a new demuxer has to be opened after that call.
 */
#include "audio/sound/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <utility>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

// Bytes the demuxer's reader asks for at a time; it is handed whatever has come, up to this.
constexpr int ReaderBufferBytes = 32 * 1024;
// Bytes no longer kept are dropped from the front once there are this many: the move it costs
// is spread over as many new bytes.
constexpr size_t DropBytesAtOnce = 256 * 1024;

using Lock = std::unique_lock<std::mutex>;

// Where the bytes of the current connection end for the demuxer: at the next join or at the
// last byte received.
uint64_t TakeableEnd(const ReadAhead& ahead) {
  // With 900 bytes received and a join at 600, the demuxer gets nothing past 600 until the join is
  // passed.
  return ahead.joins.empty() ? ahead.received : std::min(ahead.received, ahead.joins.front().at);
}

void DropUnneeded(ReadAhead& ahead) {
  // Bytes not taken yet are never dropped, nor are the newest ReadAheadHistoryBytes. With 3 MiB
  // received and 2.5 MiB taken, everything from 2 MiB on stays; with only 1.5 MiB taken,
  // everything from 1.5 MiB on.
  uint64_t keepFrom = std::min(ahead.taken, ahead.received - std::min<uint64_t>(ahead.received, ReadAheadHistoryBytes));
  if (keepFrom < ahead.first + DropBytesAtOnce) return;
  ahead.bytes.erase(ahead.bytes.begin(), ahead.bytes.begin() + static_cast<ptrdiff_t>(keepFrom - ahead.first));
  ahead.first = keepFrom;
}

void AppendBytes(ReadAhead& ahead, std::string_view bytes) {
  ahead.bytes.insert(ahead.bytes.end(), bytes.begin(), bytes.end());
  ahead.received += bytes.size();
}

ReadAheadPlace PlaceOf(const ReadAhead& ahead) {
  if (ahead.stopped) return ReadAheadPlace::AtEnd;
  // Bytes left to take come before an end already noted, so what was buffered is still played out.
  if (ahead.taken < TakeableEnd(ahead) || (ahead.end == ReadAheadEnd::None && ahead.joins.empty())) {
    return ReadAheadPlace::Within;
  }
  // A join outranks the end: the segments after it must still be read.
  return ahead.joins.empty() ? ReadAheadPlace::AtEnd : ReadAheadPlace::AtJoin;
}

// Waits until the demuxer has something to take, a join or the end is reached, or the stream is
// stopped; false when the deadline came first.
bool WaitForBytes(ReadAhead& ahead, Lock& lock) {
  auto ready = [&] {
    return ahead.stopped || ahead.taken < TakeableEnd(ahead) || ahead.end != ReadAheadEnd::None || !ahead.joins.empty();
  };
  if (ahead.deadline == std::chrono::steady_clock::time_point{}) {
    ahead.bytesCame.wait(lock, ready);
    return true;
  }
  return ahead.bytesCame.wait_until(lock, ahead.deadline, ready);
}

int ReadPacket(void* opaque, uint8_t* target, int size) {
  auto& ahead = *static_cast<ReadAhead*>(opaque);
  Lock lock(ahead.lock);
  // A deadline or a stop gives a different error from the end of the bytes, so that an interrupted
  // read does not pass for a finished stream.
  if (!WaitForBytes(ahead, lock) || ahead.stopped) return AVERROR_EXIT;
  uint64_t end = TakeableEnd(ahead);
  // The wait ended with nothing to take, so a join or the end lies exactly here, and the demuxer
  // sees the end of its file at both.
  if (ahead.taken == end) return AVERROR_EOF;
  size_t count = static_cast<size_t>(std::min<uint64_t>(end - ahead.taken, static_cast<uint64_t>(size)));
  std::memcpy(target, ahead.bytes.data() + (ahead.taken - ahead.first), count);
  ahead.taken += count;
  DropUnneeded(ahead);
  lock.unlock();
  ahead.roomMade.notify_one();
  return static_cast<int>(count);
}

// Whether the segment the reader writes into was rejected; forgets any rejection, since one of
// an earlier segment concerns a connection already gone. Under the lock.
bool RejectedNow(ReadAhead& ahead) {
  // An empty rejection equals no segment number, so this is false when nothing was rejected.
  bool now = ahead.rejected == ahead.segmentsAppended;
  ahead.rejected.reset();
  return now;
}

}  // namespace

ReadAheadRoom WaitForReadAheadRoom(ReadAhead& ahead) {
  Lock lock(ahead.lock);
  for (;;) {
    ahead.roomMade.wait(lock, [&] {
      return ahead.stopped || ahead.rejected ||
             ahead.received - ahead.taken < ahead.aheadBytesMost.load(std::memory_order_relaxed);
    });
    if (ahead.stopped) return ReadAheadRoom::Stopped;
    if (!ahead.rejected) return ReadAheadRoom::Room;
    // A rejection of an earlier segment also ends the wait; RejectedNow has cleared it by now, so
    // the loop waits again instead of spinning on it.
    if (RejectedNow(ahead)) return ReadAheadRoom::Rejected;
  }
}

bool TakeReadAheadRejection(ReadAhead& ahead) {
  std::lock_guard<std::mutex> guard(ahead.lock);
  return RejectedNow(ahead);
}

uint64_t ReadAheadBytesWaiting(ReadAhead& ahead) {
  std::lock_guard<std::mutex> guard(ahead.lock);
  return ahead.received - ahead.taken;
}

void AppendReadAhead(ReadAhead& ahead, std::string_view bytes) {
  {
    std::lock_guard<std::mutex> guard(ahead.lock);
    AppendBytes(ahead, bytes);
  }
  ahead.bytesCame.notify_one();
}

void AppendReadAheadJoin(ReadAhead& ahead, const std::string& contentType, std::string_view bytes) {
  {
    std::lock_guard<std::mutex> guard(ahead.lock);
    // The join must be noted before the bytes are added, while received is still the position of
    // the new connection's first byte: at 5000 received, 300 new bytes give a join at 5000 and
    // 5300 received.
    ahead.joins.push_back({ahead.received, contentType});
    ++ahead.segmentsAppended;
    AppendBytes(ahead, bytes);
  }
  ahead.bytesCame.notify_one();
}

void EndReadAhead(ReadAhead& ahead, ReadAheadEnd end) {
  {
    std::lock_guard<std::mutex> guard(ahead.lock);
    ahead.end = end;
  }
  ahead.bytesCame.notify_one();
}

bool WaitUntilReadAheadOpened(ReadAhead& ahead) {
  Lock lock(ahead.lock);
  if (!ahead.opened && !ahead.stopped) {
    // A demuxer still probing gets the end of the file instead of waiting for bytes that cannot
    // come. The mark beside it lets NoteReadAheadOpened tell this provisional end from a real one.
    ahead.end = ReadAheadEnd::Over;
    ahead.endedUnopened = true;
    ahead.bytesCame.notify_all();
    // Only a successful opening or a stop ends this wait, so a failed opening has to be followed
    // by StopReadAhead.
    ahead.roomMade.wait(lock, [&] { return ahead.opened || ahead.stopped; });
  }
  return ahead.opened && !ahead.stopped;
}

void NoteReadAheadOpened(ReadAhead& ahead) {
  {
    std::lock_guard<std::mutex> guard(ahead.lock);
    ahead.opened = true;
    // An end set through EndReadAhead alone stays as it is.
    if (std::exchange(ahead.endedUnopened, false)) ahead.end = ReadAheadEnd::None;
  }
  ahead.roomMade.notify_all();
}

ReadAheadHistory CopyReadAheadHistory(ReadAhead& ahead) {
  std::lock_guard<std::mutex> guard(ahead.lock);
  // The buffer may hold more than the history, so the copy starts at most ReadAheadHistoryBytes
  // back: with 1.5 MiB received it starts at 0.5 MiB, and is then not whole.
  uint64_t from = ahead.received - std::min<uint64_t>(ahead.received - ahead.first, ReadAheadHistoryBytes);
  const char* kept = reinterpret_cast<const char*>(ahead.bytes.data());
  return {std::string(kept + (from - ahead.first), kept + (ahead.received - ahead.first)),
          from == 0 && ahead.segmentsAppended == 0};
}

void StopReadAhead(ReadAhead& ahead) {
  {
    std::lock_guard<std::mutex> guard(ahead.lock);
    ahead.stopped = true;
  }
  ahead.bytesCame.notify_all();
  ahead.roomMade.notify_all();
}

void SetReadAheadDeadline(ReadAhead& ahead, std::chrono::steady_clock::time_point deadline) {
  {
    std::lock_guard<std::mutex> guard(ahead.lock);
    ahead.deadline = deadline;
  }
  ahead.bytesCame.notify_all();
}

void ResetReadAhead(ReadAhead& ahead) {
  std::lock_guard<std::mutex> guard(ahead.lock);
  // Swapping with an empty vector gives the memory back, which clear would not.
  std::vector<uint8_t>().swap(ahead.bytes);
  ahead.first = ahead.taken = ahead.received = 0;
  ahead.joins.clear();
  ahead.segmentsAppended = ahead.segmentsTaken = 0;
  ahead.rejected.reset();
  ahead.end = ReadAheadEnd::None;
  ahead.opened = ahead.endedUnopened = false;
  ahead.stopped = false;
  ahead.aheadBytesMost.store(ReadAheadBytesLeast);
  ahead.bytesPerSecond.store(0);
}

AVIOContext* OpenReadAheadReader(ReadAhead& ahead) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(ReaderBufferBytes));
  AVIOContext* reader =
      buffer ? avio_alloc_context(buffer, ReaderBufferBytes, 0, &ahead, ReadPacket, nullptr, nullptr) : nullptr;
  // The context owns the buffer only once it was made; until then it has to be freed here.
  if (!reader) av_free(buffer);
  return reader;
}

void CloseReadAheadReader(AVIOContext*& reader) {
  if (!reader) return;
  // Freeing the context leaves its buffer allocated, and libavformat may have replaced the one
  // first given, so the context's current pointer is the one to free.
  av_freep(&reader->buffer);
  avio_context_free(&reader);
}

ReadAheadPlace FindReadAheadPlace(ReadAhead& ahead) {
  std::lock_guard<std::mutex> guard(ahead.lock);
  return PlaceOf(ahead);
}

ReadAheadEnd FindReadAheadEnd(ReadAhead& ahead) {
  std::lock_guard<std::mutex> guard(ahead.lock);
  return ahead.end;
}

std::string PassReadAheadJoin(ReadAhead& ahead) {
  std::lock_guard<std::mutex> guard(ahead.lock);
  // Away from a join nothing changes and the result is empty, just as for a join whose server
  // named no type.
  if (ahead.joins.empty() || ahead.joins.front().at != ahead.taken) return {};
  std::string contentType = std::move(ahead.joins.front().contentType);
  ahead.joins.pop_front();
  ++ahead.segmentsTaken;
  return contentType;
}

ReadAheadPlace RejectReadAheadBytes(ReadAhead& ahead) {
  Lock lock(ahead.lock);
  // Names the segment being read, which may lie behind the one being written; the reader then
  // ignores it, as its present connection is not at fault.
  ahead.rejected = ahead.segmentsTaken;
  ahead.roomMade.notify_one();
  for (;;) {
    // Skips all that has come of this segment, which also makes room, so a reader held at the
    // bound can go on to the next join.
    ahead.taken = TakeableEnd(ahead);
    DropUnneeded(ahead);
    ahead.roomMade.notify_one();
    ReadAheadPlace place = PlaceOf(ahead);
    if (place != ReadAheadPlace::Within) return place;
    // Needs no condition of its own: each wake, even a spurious one, discards what came and looks
    // at the place again.
    ahead.bytesCame.wait(lock);
  }
}
