// efirator-play URL [SECONDS]: opens the default output, plays the stream at full volume for the
// given time or until interrupted, and frees it. Says on stderr what failed when it fails.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/play_end.h"
#include "audio/sound/sound.h"

namespace {

constexpr uint32_t OutputRateHz = 44100;

int Usage() {
  std::fprintf(stderr, "usage: efirator-play URL [SECONDS]\n");
  return 2;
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
  PrepareForEnd();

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
  WaitForEnd(seconds);
  SoundStreamFree(stream);
  return 0;
}
