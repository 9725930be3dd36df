#pragma once
// Turns decoded frames of any layout, sample format and rate into interleaved 16-bit stereo at
// the device rate, as the ring holds it. A stream may change all three mid-way (a chained Ogg
// stream starts every song anew); the converter is then set up again for the new input.
#include <vector>

#include "audio/sound/ring_buffer.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

struct Resampler {
  SwrContext* converter = nullptr;  // set up for the input below, or null before the first frame
  AVChannelLayout inputLayout{};    // the input the converter was set up for
  int inputFormat = -1;
  int inputRate = 0;
  int outputRate = 0;               // the device rate, fixed at creation
  std::vector<RingSample> output;   // the last converted samples, interleaved stereo
};

// Converts frame into resampler.output; returns the number of stereo frames there, or a negative
// FFmpeg error when the frame cannot be converted.
int ResampleFrame(Resampler& resampler, const AVFrame& frame);

void FreeResampler(Resampler& resampler);
