#include "audio/sound/stream_record.h"

namespace {

int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool StreamPastDeadline(const StreamRecord& record) {
  int64_t deadline = record.deadlineNanoseconds.load();
  return deadline != 0 && SteadyNanoseconds() > deadline;
}

namespace {

// FFmpeg asks this during every blocking wait of the stream's connections.
int StreamInterrupted(void* opaque) {
  auto* record = static_cast<StreamRecord*>(opaque);
  return record->stopRequested.load() || StreamPastDeadline(*record);
}

}  // namespace

void SetStreamDeadline(StreamRecord& record, std::chrono::nanoseconds limit) {
  record.deadlineNanoseconds.store(limit.count() == 0 ? 0 : SteadyNanoseconds() + limit.count());
}

bool WaitUnlessStopped(StreamRecord& record, std::chrono::nanoseconds delay) {
  std::unique_lock<std::mutex> lock(record.wakeLock);
  return !record.wake.wait_for(lock, delay, [&] { return record.stopRequested.load(); });
}

bool OpenRecordSource(StreamRecord& record, std::string& failure) {
  record.samplesSinceOpen = 0;
  return OpenStreamSource(record.source, record.url, AVIOInterruptCB{StreamInterrupted, &record}, failure);
}
