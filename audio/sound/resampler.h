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
  std::vector<RingSample> output;   // the last converted piece, interleaved stereo
  size_t outputHanded = 0;          // samples of output already handed on
};

// Converts the next piece of frame, from its input sample converted on, into resampler.output and
// moves converted past it. A piece is at most about PieceFrames of output, at least one input
// sample, so a frame of any length or rate costs a bounded amount of memory. Returns the number of
// stereo frames in output, or a negative FFmpeg error when the frame cannot be converted.
int ResampleFramePiece(Resampler& resampler, const AVFrame& frame, int& converted);

void FreeResampler(Resampler& resampler);
