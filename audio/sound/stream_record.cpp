/*
 * Ties a record's parts together and opens or closes the source that the decoding side reads.
 * Connecting comes first, because the demuxer picked there decides the route: HLS keeps its
 * connection, while any other stream's goes to the network reader, whose bytes reach the decoder
 * through the read-ahead.
 */
#include "audio/sound/stream_record.h"

#include "audio/sound/output_device.h"

void InitStreamRecord(StreamRecord& record, const std::string& url) {
  record.url = url;
  record.reader.url = url;
  record.reader.ahead = &record.readAhead;
  record.reader.decoded = &record.channel.ring;
  // Counts samples of every channel, so 48000 Hz in two channels would give 96000; the resampler's
  // rate must be set before this runs.
  record.reader.decodedSamplesPerSecond = static_cast<double>(record.resampler.outputRate) * OutputChannels;
}

void SetStreamDeadline(StreamRecord& record, std::chrono::nanoseconds limit) {
  SetDeadline(record.limits, limit);
  auto until = std::chrono::steady_clock::now() + limit;
  SetReadAheadDeadline(record.readAhead, limit.count() == 0 ? std::chrono::steady_clock::time_point{} : until);
}

bool OpenRecordSource(StreamRecord& record, std::string& failure) {
  record.samplesSinceOpen = 0;
  StreamSource& source = record.source;
  AVIOInterruptCB interrupt = InterruptFor(record.limits);
  // A reopen finds the holder still on the reader's limits from the last connection, so it is set
  // back first.
  record.connectionLimits.holder.store(&record.limits);
  if (!ConnectStreamSource(source, record.url, InterruptFor(record.connectionLimits), failure)) return false;
  if (SourceReadsPlaylists(source)) return OpenSourceDecoder(source, record.url, interrupt, failure);
  ResetReadAhead(record.readAhead);
  // Switched before the reader starts, so its first read already waits by its own limits.
  record.connectionLimits.holder.store(&record.reader.limits);
  if (!StartNetworkReader(record.reader, source.connection)) {
    CloseStreamSource(source);
    failure = "no thread for the network reader";
    return false;
  }
  record.readsAhead = true;
  if (OpenReadAheadSource(source, record.readAhead, record.url, interrupt, failure)) {
    NoteReadAheadOpened(record.readAhead);
    return true;
  }
  CloseRecordSource(record);
  return false;
}

void CloseRecordSource(StreamRecord& record) {
  CloseStreamSource(record.source);
  StopNetworkReader(record.reader);
  record.readsAhead = false;
}
