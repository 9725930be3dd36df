#include "audio/sound/resampler.h"

#include <algorithm>

#include "audio/sound/output_device.h"

namespace {

// About 93 ms at 44.1 kHz: a usual frame is one piece, as before, and one input sample of a 1 Hz
// stream is still only a second of output.
constexpr int64_t PieceFrames = 4096;

// Some decoders only count their channels; the converter needs to know which they are.
AVChannelLayout KnownLayout(const AVChannelLayout& layout) {
  AVChannelLayout known{};
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&known, layout.nb_channels);
  } else {
    av_channel_layout_copy(&known, &layout);
  }
  return known;
}

bool MatchesInput(const Resampler& resampler, const AVFrame& frame, const AVChannelLayout& layout) {
  return resampler.converter && resampler.inputFormat == frame.format && resampler.inputRate == frame.sample_rate &&
         av_channel_layout_compare(&resampler.inputLayout, &layout) == 0;
}

int SetUpConverter(Resampler& resampler, const AVFrame& frame, AVChannelLayout& layout) {
  FreeResampler(resampler);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  int result = swr_alloc_set_opts2(&resampler.converter, &stereo, AV_SAMPLE_FMT_S16, resampler.outputRate, &layout,
                                   static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
  // Mono goes to both sides at its full level, as a listener expects; FFmpeg would lower it 3 dB.
  const double monoToBoth[OutputChannels] = {1.0, 1.0};
  if (result >= 0 && layout.nb_channels == 1) result = swr_set_matrix(resampler.converter, monoToBoth, 1);
  if (result >= 0) result = swr_init(resampler.converter);
  if (result < 0) {
    swr_free(&resampler.converter);
    return result;
  }
  av_channel_layout_copy(&resampler.inputLayout, &layout);
  resampler.inputFormat = frame.format;
  resampler.inputRate = frame.sample_rate;
  return 0;
}

}  // namespace

int ResampleFramePiece(Resampler& resampler, const AVFrame& frame, int& converted) {
  resampler.output.clear();
  resampler.outputHanded = 0;
  if (frame.sample_rate <= 0 || frame.ch_layout.nb_channels <= 0) return AVERROR(EINVAL);
  AVChannelLayout layout = KnownLayout(frame.ch_layout);
  int result = 0;
  if (!MatchesInput(resampler, frame, layout)) result = SetUpConverter(resampler, frame, layout);
  av_channel_layout_uninit(&layout);
  if (result < 0) return result;

  auto format = static_cast<AVSampleFormat>(frame.format);
  int64_t wanted = std::max<int64_t>(1, PieceFrames * frame.sample_rate / resampler.outputRate);
  int count = static_cast<int>(std::min<int64_t>(wanted, frame.nb_samples - converted));
  if (count <= 0) return 0;
  int capacity = swr_get_out_samples(resampler.converter, count);
  if (capacity < 0) return capacity;
  // The piece starts converted samples into every plane, or into the one interleaved plane.
  bool planar = av_sample_fmt_is_planar(format);
  int planes = planar ? frame.ch_layout.nb_channels : 1;
  size_t skip = static_cast<size_t>(converted) * av_get_bytes_per_sample(format) *
                (planar ? 1 : frame.ch_layout.nb_channels);
  std::vector<const uint8_t*> input(planes);
  for (int plane = 0; plane < planes; ++plane) input[plane] = frame.extended_data[plane] + skip;

  resampler.output.resize(static_cast<size_t>(capacity) * OutputChannels);
  uint8_t* target = reinterpret_cast<uint8_t*>(resampler.output.data());
  result = swr_convert(resampler.converter, &target, capacity, input.data(), count);
  resampler.output.resize(result > 0 ? static_cast<size_t>(result) * OutputChannels : 0);
  if (result >= 0) converted += count;
  return result;
}

void FreeResampler(Resampler& resampler) {
  swr_free(&resampler.converter);
  av_channel_layout_uninit(&resampler.inputLayout);
  resampler.inputFormat = -1;
  resampler.inputRate = 0;
}
