/*
 * Measures one channel of captured sound: its level, the strength of one frequency, what remains
 * without that frequency, and how long a tone lasts. ToneShare sets the result of ToneAmplitude
 * against Rms, and SecondsOfTone judges short windows by both share and level. Frequencies are in
 * Hz and rest on CaptureRate.
 */
#include "tests/audio/tone_analysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double Rms(const std::vector<float>& samples) {
  if (samples.empty()) return 0;
  double sum = 0;
  for (float sample : samples) sum += static_cast<double>(sample) * sample;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

double ToneAmplitude(const std::vector<float>& samples, double frequency) {
  if (samples.empty()) return 0;
  // Goertzel's algorithm: a recurrence tuned to one frequency, whose last two values give the
  // power there without a full Fourier transform.
  double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / CaptureRate);
  double previous = 0, beforePrevious = 0;
  for (float sample : samples) {
    double current = sample + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
  }
  double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
  // A sine of amplitude A over N samples has a magnitude of about A * N / 2, hence the 2 and the
  // division. Rounding can take power just below zero, which the square root must not see.
  return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

double ToneShare(const std::vector<float>& samples, double frequency) {
  double rms = Rms(samples);
  if (rms == 0) return 0;
  double toneRms = ToneAmplitude(samples, frequency) / std::numbers::sqrt2;
  return std::min(1.0, (toneRms * toneRms) / (rms * rms));
}

double NoiseRms(const std::vector<float>& samples, double frequency) {
  if (samples.size() < 3) return 0;
  double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / CaptureRate);
  double sum = 0;
  for (size_t i = 2; i < samples.size(); ++i) {
    // A pure sine of this frequency satisfies x[i] = coefficient * x[i - 1] - x[i - 2] at any
    // phase or level, so only what is not that tone adds to the error.
    double error = samples[i] - coefficient * samples[i - 1] + samples[i - 2];
    sum += error * error;
  }
  return std::sqrt(sum / static_cast<double>(samples.size() - 2));
}

double ZeroCrossingFrequency(const std::vector<float>& samples) {
  size_t crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  }
  // A tone crosses zero twice a period: 880 crossings in one second of samples give 440 Hz.
  return samples.empty() ? 0 : crossings / 2.0 * CaptureRate / static_cast<double>(samples.size());
}

double Peak(const std::vector<float>& samples) {
  double peak = 0;
  for (float sample : samples) peak = std::max(peak, static_cast<double>(std::fabs(sample)));
  return peak;
}

std::vector<std::vector<float>> Windows(const std::vector<float>& samples, size_t windowFrames) {
  std::vector<std::vector<float>> windows;
  // A tail shorter than a full window is left out.
  for (size_t at = 0; at + windowFrames <= samples.size(); at += windowFrames) {
    windows.emplace_back(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(at + windowFrames));
  }
  return windows;
}

double SecondsOfTone(const std::vector<float>& samples, double frequency) {
  constexpr double ToneRms = 0.5 / std::numbers::sqrt2;  // the fixtures' tone at full volume
  constexpr double WindowSeconds = 0.02;
  double seconds = 0;
  for (const auto& window : Windows(samples, static_cast<size_t>(WindowSeconds * CaptureRate))) {
    // ToneRms is about 0.354, so levels from about 0.301 to 0.406 count; a tone at half volume,
    // about 0.177, does not.
    bool fullTone = ToneShare(window, frequency) > 0.9 && std::abs(Rms(window) - ToneRms) < ToneRms * 0.15;
    if (fullTone) seconds += WindowSeconds;
  }
  return seconds;
}
