#include "audio/sound/stream_thread.h"

#include <system_error>

#include "audio/sound/ffmpeg_log.h"
#include "audio/sound/network_io.h"
#include "audio/sound/reconnect_policy.h"
#include "audio/sound/stream_decode.h"

namespace {

// Waits, as the policy says, until the stream's server answers again. False when the stream
// was stopped meanwhile or its server turned out untrustworthy.
bool Reconnect(StreamRecord& record, ReconnectPolicy& policy) {
  for (;;) {
    if (!WaitUnlessStopped(record, TakeReconnectDelay(policy))) return false;
    ClearFfmpegLog();
    std::string failure;
    SetStreamDeadline(record, std::chrono::microseconds(NetworkTimeoutMicroseconds));
    bool opened = OpenRecordSource(record, failure);
    SetStreamDeadline(record, {});
    if (opened) return true;
    if (record.stopRequested.load() || CertificateWasRefused()) return false;
  }
}

void RunStream(StreamRecord& record) {
  ReconnectPolicy policy;
  for (;;) {
    DecodeStatus status;
    do {
      status = DecodeNextPacket(record);
    } while (status == DecodeStatus::Progress);
    if (status == DecodeStatus::Stopped) return;
    // A connection that played counts as a recovery: the next drop starts with a short wait.
    if (record.samplesSinceOpen >= record.channel.resumeFill) ResetReconnectPolicy(policy);
    CloseStreamSource(record.source);
    if (!Reconnect(record, policy)) return;
  }
}

}  // namespace

bool StartStreamThread(StreamRecord& record) {
  try {
    record.thread = std::thread(RunStream, std::ref(record));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void StopStreamThread(StreamRecord& record) {
  {
    std::lock_guard<std::mutex> lock(record.wakeLock);
    record.stopRequested.store(true);
  }
  record.wake.notify_all();
  if (record.thread.joinable()) record.thread.join();
}
