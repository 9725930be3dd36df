#include "audio/sound/stream_decode.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio/sound/read_ahead.h"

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

// A decoder that joins a stream mid-way begins with digital silence (see output_device.cpp); at a
// join it is skipped, so the crossfade meets the new stream's sound.
constexpr double JoinSilenceSeconds = 0.1;

// Where a join's crossfade is under way, mixes the piece's first frames into the old stream's
// held-back end and returns how many samples it took.
size_t MixIntoFade(StreamRecord& record, const RingSample* piece, size_t count) {
  size_t taken = 0;
  for (; record.joinSilenceLeft > 0 && taken + OutputChannels <= count; record.joinSilenceLeft -= OutputChannels) {
    if (std::any_of(piece + taken, piece + taken + OutputChannels, [](RingSample sample) { return sample != 0; })) {
      record.joinSilenceLeft = 0;
      break;
    }
    taken += OutputChannels;
  }
  if (record.joinSilenceLeft > 0) return taken;
  for (; record.fadeDone < record.fadeFrames && taken + OutputChannels <= count; ++record.fadeDone) {
    float in = (static_cast<float>(record.fadeDone) + 0.5f) / static_cast<float>(record.fadeFrames);
    for (int side = 0; side < OutputChannels; ++side) {
      RingSample& old = HeldRingSample(record.channel.ring, record.fadeDone * OutputChannels + side);
      old = static_cast<RingSample>(std::lrint(old * (1 - in) + piece[taken++] * in));
    }
  }
  return taken;
}

// Hands the converted samples still waiting to the ring.
Handed HandConverted(StreamRecord& record, RingWait wait) {
  Resampler& resampler = record.resampler;
  size_t faded = MixIntoFade(record, resampler.output.data() + resampler.outputHanded,
                             resampler.output.size() - resampler.outputHanded);
  resampler.outputHanded += faded;
  record.samplesSinceOpen += faded;
  while (ConvertedWaiting(resampler)) {
    size_t taken = WriteRingBuffer(record.channel.ring, resampler.output.data() + resampler.outputHanded,
                                   resampler.output.size() - resampler.outputHanded);
    resampler.outputHanded += taken;
    record.samplesSinceOpen += taken;
    if (!ConvertedWaiting(resampler)) break;
    if (wait == RingWait::No) return Handed::RingFull;
    if (!WaitUnlessStopped(record.limits, FullRingPoll)) return Handed::Stopped;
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

// The rate at which the demuxer has taken bytes so far, once there is enough decoded audio to
// tell it: the network reader counts its seconds ahead by it, and the read-ahead may hold
// ReadAheadSeconds of it.
void NoteStreamRate(StreamRecord& record) {
  constexpr double SecondsToTell = 2;
  double seconds = static_cast<double>(record.samplesSinceOpen) / (OutputChannels * record.resampler.outputRate);
  if (!record.source.readAhead || seconds < SecondsToTell) return;
  double bytesPerSecond = static_cast<double>(avio_tell(record.source.format->pb)) / seconds;
  record.readAhead.bytesPerSecond.store(bytesPerSecond);
  record.readAhead.aheadBytesMost.store(static_cast<size_t>(std::clamp(bytesPerSecond * ReadAheadSeconds,
                                                                       static_cast<double>(ReadAheadBytesLeast),
                                                                       static_cast<double>(ReadAheadBytesMost))));
}

DecodeStatus DecodePacket(StreamRecord& record, RingWait wait) {
  StreamSource& source = record.source;
  Handed left = DrainDecoder(record, wait);
  if (left == Handed::Stopped) return DecodeStatus::Stopped;
  if (left == Handed::RingFull) return DecodeStatus::Progress;
  int read = av_read_frame(source.format, source.packet);
  if (StopRequested(record.limits)) {
    av_packet_unref(source.packet);
    return DecodeStatus::Stopped;
  }
  if (read == AVERROR(EAGAIN)) {
    // Nothing yet, but the connection holds; give the network a moment rather than spin.
    return WaitUnlessStopped(record.limits, NothingYetPause) ? DecodeStatus::Progress : DecodeStatus::Stopped;
  }
  if (read < 0) return DecodeStatus::Dropped;
  NoteStreamRate(record);
  bool audio = source.packet->stream_index == source.audioStream;
  if (audio) avcodec_send_packet(source.decoder, source.packet);
  av_packet_unref(source.packet);
  if (audio && DrainDecoder(record, wait) == Handed::Stopped) return DecodeStatus::Stopped;
  return DecodeStatus::Progress;
}

}  // namespace

DecodeStatus DecodeNextPacket(StreamRecord& record) { return DecodePacket(record, RingWait::ForRoom); }

DecodeStatus FinishDecoding(StreamRecord& record) {
  if (!record.source.decoder) return DecodeStatus::Progress;
  avcodec_send_packet(record.source.decoder, nullptr);
  return DrainDecoder(record, RingWait::ForRoom) == Handed::Stopped ? DecodeStatus::Stopped : DecodeStatus::Progress;
}

void BeginJoinFade(StreamRecord& record) {
  record.fadeFrames = RingBufferHeld(record.channel.ring) / OutputChannels;
  record.fadeDone = 0;
  record.joinSilenceLeft = static_cast<size_t>(JoinSilenceSeconds * record.resampler.outputRate) * OutputChannels;
}

bool FillBeforePlay(StreamRecord& record) {
  while (RingBufferFill(record.channel.ring) < record.channel.resumeFill && !ConvertedWaiting(record.resampler) &&
         !PastDeadline(record.limits)) {
    if (DecodePacket(record, RingWait::No) != DecodeStatus::Progress) break;
  }
  return RingBufferFill(record.channel.ring) > 0;
}
