/*
 * Keeps one stream's time limits and stop request, and opens its source. Deadlines are
 * steady-clock nanoseconds in atomics, which FFmpeg's interrupt callback reads together with the
 * stop flag during blocking calls. Opening connects first, then either decodes straight from that
 * connection (HLS) or hands it to a network reader and decodes from the read-ahead.
 */
#include "audio/sound/stream_record.h"

#include <utility>

#include "audio/sound/ffmpeg_log.h"
#include "audio/sound/network_reader.h"

namespace {

int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool Past(const std::atomic<int64_t>& deadline) {
  int64_t at = deadline.load();
  return at != 0 && SteadyNanoseconds() > at;
}

// Zero is stored as it is, since Past takes it for no deadline; a limit of 10 s stores now plus
// 10,000,000,000.
void SetDeadline(std::atomic<int64_t>& deadline, std::chrono::nanoseconds limit) {
  deadline.store(limit.count() == 0 ? 0 : SteadyNanoseconds() + limit.count());
}

int StreamInterrupted(void* opaque) {
  auto* record = static_cast<StreamRecord*>(opaque);
  return record->stopRequested.load() || Past(record->deadlineNanoseconds) || Past(record->readerDeadlineNanoseconds);
}

}  // namespace

bool StreamPastDeadline(const StreamRecord& record) { return Past(record.deadlineNanoseconds); }

void SetStreamDeadline(StreamRecord& record, std::chrono::nanoseconds limit) {
  SetDeadline(record.deadlineNanoseconds, limit);
  auto until = std::chrono::steady_clock::now() + limit;
  // A zero limit must become the empty time point here, because now + 0 would be a deadline
  // already reached.
  SetReadAheadDeadline(record.readAhead, limit.count() == 0 ? std::chrono::steady_clock::time_point{} : until);
}

void SetReaderDeadline(StreamRecord& record, std::chrono::nanoseconds limit) {
  SetDeadline(record.readerDeadlineNanoseconds, limit);
}

bool WaitUnlessStopped(StreamRecord& record, std::chrono::nanoseconds delay) {
  std::unique_lock<std::mutex> lock(record.wakeLock);
  // The flag is tested before sleeping too, so a stop requested earlier ends the wait at once.
  return !record.wake.wait_for(lock, delay, [&] { return record.stopRequested.load(); });
}

bool ReconnectRecord(StreamRecord& record, ReconnectPolicy& policy, bool immediately, bool (*open)(StreamRecord&)) {
  for (bool wait = !immediately;; wait = true) {
    if (wait && !WaitUnlessStopped(record, TakeReconnectDelay(policy))) return false;
    ClearFfmpegLog();
    if (open(record)) return true;
    if (record.stopRequested.load() || CertificateWasRefused()) return false;
  }
}

AVIOInterruptCB StreamInterrupt(StreamRecord& record) { return AVIOInterruptCB{StreamInterrupted, &record}; }

bool OpenRecordSource(StreamRecord& record, std::string& failure) {
  // NoteStreamRate divides the new source's byte position by this, so samples of the old source
  // would make the rate too low.
  record.samplesSinceOpen = 0;
  StreamSource& source = record.source;
  if (!ConnectStreamSource(source, record.url, StreamInterrupt(record), failure)) return false;
  if (SourceReadsPlaylists(source)) {
    return OpenSourceDecoder(source, record.url, StreamInterrupt(record), failure);
  }
  // The source gives the connection up, so that CloseStreamSource cannot close it under the
  // reader's thread.
  record.readerConnection = std::exchange(source.connection, nullptr);
  if (!StartNetworkReader(record)) {
    avio_closep(&record.readerConnection);
    failure = "no thread for the network reader";
    return false;
  }
  record.readsAhead = true;
  return OpenReadAheadSource(source, record.readAhead, record.url, StreamInterrupt(record), failure);
}
