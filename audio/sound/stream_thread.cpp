#include "audio/sound/stream_thread.h"

#include <system_error>

#include "audio/sound/network_io.h"
#include "audio/sound/network_reader.h"
#include "audio/sound/stream_decode.h"

namespace {

// One attempt to open the whole source again, within the network's time-out.
bool OpenSourceAgain(StreamRecord& record) {
  std::string failure;
  SetStreamDeadline(record, std::chrono::microseconds(NetworkTimeoutMicroseconds));
  bool opened = OpenRecordSource(record, failure);
  SetStreamDeadline(record, {});
  return opened;
}

// The demuxer of a stream read ahead has stopped: at a join, at the stream's end, or on bytes it
// could not read. Opens a demuxer and decoder over what follows, throwing away what cannot be
// read. False when the stream is over or stopped.
bool JoinNext(StreamRecord& record) {
  ReadAhead& ahead = record.readAhead;
  for (;;) {
    ReadAheadPlace place = FindReadAheadPlace(ahead);
    if (place == ReadAheadPlace::AtEnd) return false;
    std::string contentType = place == ReadAheadPlace::AtJoin ? PassReadAheadJoin(ahead) : record.source.contentType;
    CloseStreamSource(record.source);
    record.source.contentType = contentType;
    record.samplesSinceOpen = 0;
    std::string failure;
    if (OpenReadAheadSource(record.source, ahead, record.url, StreamInterrupt(record), failure)) return true;
    if (record.stopRequested.load() || RejectReadAheadBytes(ahead) == ReadAheadPlace::AtEnd) return false;
  }
}

void RunStream(StreamRecord& record) {
  ReconnectPolicy policy;
  for (;;) {
    DecodeStatus status;
    do {
      status = DecodeNextPacket(record);
    } while (status == DecodeStatus::Progress);
    if (status == DecodeStatus::Stopped || FinishDecoding(record) == DecodeStatus::Stopped) return;
    if (record.readsAhead) {
      if (!JoinNext(record)) {
        ReleaseRingBuffer(record.channel.ring);
        return;
      }
    } else {
      // A connection that played counts as a recovery: the next drop starts with a short wait.
      if (record.samplesSinceOpen >= record.channel.resumeFill) ResetReconnectPolicy(policy);
      CloseStreamSource(record.source);
      if (!ReconnectRecord(record, policy, false, OpenSourceAgain)) return;
    }
    BeginJoinFade(record);
    ++record.joins;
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
  StopReadAhead(record.readAhead);
  if (record.thread.joinable()) record.thread.join();
  StopNetworkReader(record);
}
