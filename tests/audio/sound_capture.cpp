/*
 * Points SDL at its disk driver, opens the sound library once and tells time by the growth of the
 * file the driver writes. StartCapture has to come first, since it sets the file name used by the
 * functions that measure and read the capture. Playing for a while means polling the file size
 * until enough frames are in; samples are then read back by frame position.
 */
#include "tests/audio/sound_capture.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "audio/sound/sound.h"
#include "tests/audio/disk_audio_target.h"
#include "tests/support/set_environment.h"

namespace {

constexpr size_t BytesPerFrame = 2 * sizeof(float);

std::string& CaptureFile() {
  static std::string path;
  return path;
}

void RemoveCaptureFile() {
  std::error_code ignored;
  std::filesystem::remove(CaptureFile(), ignored);
}

}  // namespace

bool StartCapture() {
  // The initializer of a static runs once, so later calls return the first outcome, a failure
  // included.
  static bool started = [] {
    std::error_code failure;
    std::filesystem::path directory = std::filesystem::temp_directory_path(failure);  // TMPDIR or TEMP
    if (failure) directory = "/tmp";
    CaptureFile() = (directory / ("sound-capture-" + std::to_string(getpid()) + ".raw")).string();
    // SDL looks these variables up while it opens its audio, so both must be set before SoundInit.
    SetEnvironment("SDL_AUDIODRIVER", "disk");
    SetEnvironment("SDL_DISKAUDIOFILE", DiskAudioTarget(CaptureFile()).c_str());
    bool opened = SoundInit(SoundDefaultDevice, 44100, 0, 0, nullptr);
    if (!opened) std::fprintf(stderr, "cannot open the disk output: %s\n", SoundFailureText());
    // The string inside CaptureFile was built before this registration, so it is destroyed only
    // after the handler has used it.
    std::atexit(RemoveCaptureFile);
    return opened;
  }();
  return started;
}

size_t CapturedFrames() {
  std::error_code failure;
  uintmax_t size = std::filesystem::file_size(CaptureFile(), failure);
  // The division drops a frame that is only partly written; a file that does not exist yet counts
  // as no frames.
  return failure ? 0 : static_cast<size_t>(size) / BytesPerFrame;
}

bool WaitForCapturedFrames(size_t frames) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (CapturedFrames() < frames) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

size_t PlayFor(double seconds) {
  size_t until = CapturedFrames() + FramesFor(seconds);
  WaitForCapturedFrames(until);
  return until;
}

std::vector<float> CapturedSamples(size_t from, size_t to) {
  std::vector<float> left;
  if (to <= from) return left;
  FILE* file = std::fopen(CaptureFile().c_str(), "rb");
  if (!file) return left;
  std::vector<float> frames((to - from) * 2);
  size_t got = 0;
  if (std::fseek(file, static_cast<long>(from * BytesPerFrame), SEEK_SET) == 0) {
    // Counted in whole frames, so a capture that ends before to gives a shorter result, not
    // padding.
    got = std::fread(frames.data(), BytesPerFrame, to - from, file);
  }
  std::fclose(file);
  for (size_t i = 0; i < got; ++i) left.push_back(frames[2 * i]);
  return left;
}

std::vector<float> CaptureStream(const std::string& url, double seconds, double lead) {
  SoundHandle stream = SoundStreamCreateUrl(url.c_str(), 0, 0, nullptr, nullptr);
  if (stream == 0) {
    std::fprintf(stderr, "cannot create %s: %s\n", url.c_str(), SoundFailureText());
    return {};
  }
  SoundChannelPlay(stream, false);
  size_t from = CapturedFrames();
  size_t to = PlayFor(seconds);
  SoundStreamFree(stream);
  return CapturedSamples(from + FramesFor(lead), to);
}
