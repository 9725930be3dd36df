#include "audio/sound/stream_decode.h"

#include <chrono>

namespace {

// How often a decoder waiting for room in a full ring looks again: a tenth of the ring, so the
// thread sleeps through most of the playing; free wakes it at once.
constexpr std::chrono::milliseconds FullRingPoll{100};
constexpr std::chrono::milliseconds NothingYetPause{10};

// Whether a full ring is waited for. Before playback nobody empties it, so there the waiting
// stops and what did not fit stays for the stream's thread.
enum class RingWait { ForRoom, No };

enum class Handed { All, RingFull, Stopped };

bool ConvertedWaiting(const Resampler& resampler) { return resampler.outputHanded < resampler.output.size(); }

// Hands the converted samples still waiting to the ring.
Handed HandConverted(StreamRecord& record, RingWait wait) {
  Resampler& resampler = record.resampler;
  while (ConvertedWaiting(resampler)) {
    size_t taken = WriteRingBuffer(record.channel.ring, resampler.output.data() + resampler.outputHanded,
                                   resampler.output.size() - resampler.outputHanded);
    resampler.outputHanded += taken;
    record.samplesSinceOpen += taken;
    if (!ConvertedWaiting(resampler)) break;
    if (wait == RingWait::No) return Handed::RingFull;
    if (!WaitUnlessStopped(record, FullRingPoll)) return Handed::Stopped;
  }
  return Handed::All;
}

// Converts and hands on every frame the decoder has ready, piece by piece, beginning with what is
// left of the frame in hand.
Handed DrainDecoder(StreamRecord& record, RingWait wait) {
  StreamSource& source = record.source;
  for (;;) {
    Handed handed = HandConverted(record, wait);
    if (handed != Handed::All) return handed;
    // A frame that cannot be converted is skipped, as a bad packet is.
    if (source.frameConverted < source.frame->nb_samples &&
        ResampleFramePiece(record.resampler, *source.frame, source.frameConverted) >= 0) {
      continue;
    }
    av_frame_unref(source.frame);
    source.frameConverted = 0;
    if (avcodec_receive_frame(source.decoder, source.frame) < 0) return Handed::All;
  }
}

DecodeStatus DecodePacket(StreamRecord& record, RingWait wait) {
  StreamSource& source = record.source;
  Handed left = DrainDecoder(record, wait);
  if (left == Handed::Stopped) return DecodeStatus::Stopped;
  if (left == Handed::RingFull) return DecodeStatus::Progress;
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
  if (audio && DrainDecoder(record, wait) == Handed::Stopped) return DecodeStatus::Stopped;
  return DecodeStatus::Progress;
}

}  // namespace

DecodeStatus DecodeNextPacket(StreamRecord& record) { return DecodePacket(record, RingWait::ForRoom); }

bool FillBeforePlay(StreamRecord& record) {
  while (RingBufferFill(record.channel.ring) < record.channel.resumeFill && !ConvertedWaiting(record.resampler) &&
         !StreamPastDeadline(record)) {
    if (DecodePacket(record, RingWait::No) != DecodeStatus::Progress) break;
  }
  return RingBufferFill(record.channel.ring) > 0;
}
