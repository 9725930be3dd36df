#pragma once
// Measurements on captured samples (one channel, 44.1 kHz): how loud, how much of it is one
// tone, and at what frequency it crosses zero.
#include <cstddef>
#include <vector>

constexpr int CaptureRate = 44100;

// Root mean square of the samples; 0 for none.
double Rms(const std::vector<float>& samples);

// The amplitude of the frequency component (Goertzel), as a sine of that amplitude would give.
double ToneAmplitude(const std::vector<float>& samples, double frequency);

// The share of the signal's power that lies in the tone, 0..1; 0 for silence.
double ToneShare(const std::vector<float>& samples, double frequency);

// The RMS of what a pure tone of this frequency does not explain: each sample of a sine follows
// from the two before it, and the recurrence's error is noise. 0 for the tone and for silence.
double NoiseRms(const std::vector<float>& samples, double frequency);

// The frequency estimated from zero crossings; 0 for silence.
double ZeroCrossingFrequency(const std::vector<float>& samples);

// The largest absolute sample.
double Peak(const std::vector<float>& samples);

// Seconds of 20 ms windows in which the fixtures' tone of this frequency (half full scale) is
// heard at full volume: nine tenths of the power in the tone and the level within 15 %.
double SecondsOfTone(const std::vector<float>& samples, double frequency);

// Consecutive pieces of windowFrames samples (the last partial one dropped).
std::vector<std::vector<float>> Windows(const std::vector<float>& samples, size_t windowFrames);
