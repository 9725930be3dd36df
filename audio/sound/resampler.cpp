#include "audio/sound/resampler.h"

#include "audio/sound/output_device.h"

namespace {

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

int ResampleFrame(Resampler& resampler, const AVFrame& frame) {
  if (frame.sample_rate <= 0 || frame.ch_layout.nb_channels <= 0) return AVERROR(EINVAL);
  AVChannelLayout layout = KnownLayout(frame.ch_layout);
  int result = 0;
  if (!MatchesInput(resampler, frame, layout)) result = SetUpConverter(resampler, frame, layout);
  av_channel_layout_uninit(&layout);
  if (result < 0) return result;

  int capacity = swr_get_out_samples(resampler.converter, frame.nb_samples);
  if (capacity < 0) return capacity;
  resampler.output.resize(static_cast<size_t>(capacity) * OutputChannels);
  uint8_t* target = reinterpret_cast<uint8_t*>(resampler.output.data());
  return swr_convert(resampler.converter, &target, capacity, const_cast<const uint8_t**>(frame.extended_data),
                     frame.nb_samples);
}

void FreeResampler(Resampler& resampler) {
  swr_free(&resampler.converter);
  av_channel_layout_uninit(&resampler.inputLayout);
  resampler.inputFormat = -1;
  resampler.inputRate = 0;
}
