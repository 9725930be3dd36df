#include "audio/sound/stream_decode.h"

#include <chrono>

namespace {

// How often a decoder waiting for room in a full ring looks again: a tenth of the ring, so the
// thread sleeps through most of the playing; free wakes it at once.
constexpr std::chrono::milliseconds FullRingPoll{100};
constexpr std::chrono::milliseconds NothingYetPause{10};

// Hands every converted sample to the ring, waiting for the device to make room.
bool QueueConverted(StreamRecord& record, size_t samples) {
  const RingSample* next = record.resampler.output.data();
  while (samples > 0) {
    size_t taken = WriteRingBuffer(record.channel.ring, next, samples);
    next += taken;
    samples -= taken;
    record.samplesSinceOpen += taken;
    if (samples > 0 && !WaitUnlessStopped(record, FullRingPoll)) return false;
  }
  return true;
}

// Takes every frame the decoder has ready. False when a stop came while waiting for room.
bool DrainDecoder(StreamRecord& record) {
  StreamSource& source = record.source;
  while (avcodec_receive_frame(source.decoder, source.frame) >= 0) {
    int converted = ResampleFrame(record.resampler, *source.frame);
    av_frame_unref(source.frame);
    if (converted > 0 && !QueueConverted(record, static_cast<size_t>(converted) * OutputChannels)) return false;
  }
  return true;
}

}  // namespace

DecodeStatus DecodeNextPacket(StreamRecord& record) {
  StreamSource& source = record.source;
  int read = av_read_frame(source.format, source.packet);
  if (record.stopRequested.load()) {
    av_packet_unref(source.packet);
    return DecodeStatus::Stopped;
  }
  if (read == AVERROR(EAGAIN)) {
    // Nothing yet, but the connection holds; give the network a moment rather than spin.
    return WaitUnlessStopped(record, NothingYetPause) ? DecodeStatus::Progress : DecodeStatus::Stopped;
  }
  if (read < 0) return DecodeStatus::Dropped;
  bool audio = source.packet->stream_index == source.audioStream;
  if (audio) avcodec_send_packet(source.decoder, source.packet);
  av_packet_unref(source.packet);
  if (audio && !DrainDecoder(record)) return DecodeStatus::Stopped;
  return DecodeStatus::Progress;
}

bool FillBeforePlay(StreamRecord& record) {
  while (RingBufferFill(record.channel.ring) < record.channel.resumeFill) {
    if (DecodeNextPacket(record) != DecodeStatus::Progress) break;
  }
  return RingBufferFill(record.channel.ring) > 0;
}
