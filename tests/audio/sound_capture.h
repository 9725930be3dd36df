#pragma once
// The sound library's output, captured: the library plays to SDL's disk driver, which writes
// every device buffer to a file of this process's own at real-time pace. A position in that file
// is a moment in the played sound, so "within 100 ms" is measured in samples, not in wall time.
#include <cstddef>
#include <string>
#include <vector>

#include "tests/audio/tone_analysis.h"

// Opens the library's default device on the disk driver, once per process. False when that failed.
bool StartCapture();

// Stereo frames written so far.
size_t CapturedFrames();

// Waits until the capture holds at least frames; false when it does not get there in 60 s.
bool WaitForCapturedFrames(size_t frames);

// Lets seconds of sound be played and returns the frame position reached.
size_t PlayFor(double seconds);

// The left channel of frames [from, to).
std::vector<float> CapturedSamples(size_t from, size_t to);

constexpr size_t FramesFor(double seconds) { return static_cast<size_t>(seconds * CaptureRate); }

// Lets seconds of sound be played from now and returns the left channel of what was heard after
// the first settle seconds of them.
std::vector<float> HearFor(double seconds, double settle);

// Creates the stream at url, plays it at full volume for seconds and frees it. The left channel
// of what was heard after the first lead seconds; empty when the stream could not be created.
std::vector<float> CaptureStream(const std::string& url, double seconds, double lead = 0.2);
