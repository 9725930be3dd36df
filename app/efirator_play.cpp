// efirator-play URL [SECONDS]: opens the default output, plays the stream at full volume for the
// given time or until interrupted, and frees it. Says on stderr what failed when it fails.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "audio/sound/sound.h"

namespace {

constexpr uint32_t OutputRateHz = 44100;

int Usage() {
  std::fprintf(stderr, "usage: efirator-play URL [SECONDS]\n");
  return 2;
}

// Blocks until SIGINT or SIGTERM, or until seconds have passed when seconds > 0.
void WaitForEnd(const sigset_t& endSignals, double seconds) {
  if (seconds <= 0) {
    int signal = 0;
    sigwait(&endSignals, &signal);
    return;
  }
  timespec left{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  // A stray signal outside the set ends sigtimedwait early; wait for what is left.
  while (sigtimedwait(&endSignals, nullptr, &left) < 0 && errno == EINTR) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    double remaining = seconds - static_cast<double>(now.tv_sec - start.tv_sec) -
                       static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
    if (remaining <= 0) return;
    left = {static_cast<time_t>(remaining), static_cast<long>((remaining - static_cast<time_t>(remaining)) * 1e9)};
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  double seconds = 0;
  if (argc == 3) {
    char* end = nullptr;
    seconds = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || seconds <= 0) return Usage();
  }
  // Blocked before the library starts its threads, so that they inherit the mask and the
  // signals reach only the wait below.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

  if (!SoundInit(SoundDefaultDevice, OutputRateHz, 0, 0, nullptr)) {
    std::fprintf(stderr, "efirator-play: %s\n", SoundFailureText());
    return 1;
  }
  SoundHandle stream = SoundStreamCreateUrl(argv[1], 0, 0, nullptr, nullptr);
  if (stream == 0) {
    std::fprintf(stderr, "efirator-play: %s: %s\n", argv[1], SoundFailureText());
    return 1;
  }
  SoundChannelPlay(stream, false);
  SoundChannelSetAttribute(stream, SoundAttribVolume, 1.0f);
  WaitForEnd(endSignals, seconds);
  SoundStreamFree(stream);
  return 0;
}
