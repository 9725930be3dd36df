#include "audio/sound/stream_thread.h"

#include "audio/sound/network_io.h"
#include "audio/sound/reconnect_loop.h"
#include "audio/sound/start_thread.h"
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
// read. False when nothing more comes or the stream is stopped.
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
    if (OpenReadAheadSource(record.source, ahead, record.url, InterruptFor(record.limits), failure)) return true;
    if (StopRequested(record.limits) || RejectReadAheadBytes(ahead) == ReadAheadPlace::AtEnd) return false;
  }
}

// Whether the stream goes on after its source stopped: over a join, or opened anew where its HLS
// demuxer gave up or its URL serves another kind of stream now. False when it is over, stopped,
// or its server's certificate was refused.
bool GoOn(StreamRecord& record, ReconnectPolicy& policy) {
  if (record.readsAhead) {
    if (JoinNext(record)) return true;
    if (StopRequested(record.limits) || FindReadAheadEnd(record.readAhead) != ReadAheadEnd::Changed) return false;
  }
  double decodedSeconds = static_cast<double>(record.samplesSinceOpen) / record.reader.decodedSamplesPerSecond;
  if (ConnectionPlayed(decodedSeconds, std::chrono::steady_clock::now() - policy.lastTry)) ResetReconnectPolicy(policy);
  CloseRecordSource(record);
  return RetryUntilOpen(
      policy, record.limits, [&] { return RingBufferFill(record.channel.ring) > 0; },
      [&] { return OpenSourceAgain(record); });
}

void RunStream(StreamRecord& record) {
  ReconnectPolicy policy;
  policy.lastTry = std::chrono::steady_clock::now();  // the source was opened just now
  for (;;) {
    DecodeStatus status;
    do {
      status = DecodeNextPacket(record);
    } while (status == DecodeStatus::Progress);
    if (status == DecodeStatus::Stopped || FinishDecoding(record) == DecodeStatus::Stopped) return;
    if (!GoOn(record, policy)) {
      ReleaseRingBuffer(record.channel.ring);
      return;
    }
    BeginJoinFade(record);
    ++record.joins;
  }
}

}  // namespace

bool StartStreamThread(StreamRecord& record) {
  return StartThread(record.thread, [&record] { RunStream(record); });
}

void StopStreamThread(StreamRecord& record) {
  RequestStop(record.limits);
  StopReadAhead(record.readAhead);
  if (record.thread.joinable()) record.thread.join();
  StopNetworkReader(record.reader);
}
