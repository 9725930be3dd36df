// efirator-play URL [SECONDS]: opens the default output, plays the stream at full volume for the
// given time or until interrupted, and frees it. Says on stderr what failed when it fails. The
// URL is opened as the Windows-1251 bytes of its characters, as the player opens its URLs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/play_end.h"
#include "app/url_argument.h"
#include "audio/sound/sound.h"

namespace {

constexpr uint32_t OutputRateHz = 44100;

int Usage() {
  std::fprintf(stderr, "usage: efirator-play URL [SECONDS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<SystemString> arguments = CommandArguments(argc, argv);
  if (arguments.empty() || arguments.size() > 2) return Usage();
  std::string url;
  if (!UrlFromArgument("efirator-play", arguments[0], url)) return 2;
  double seconds = 0;
  if (arguments.size() == 2) {
    std::string text;
    if (!Cp1251FromSystemString(arguments[1], text)) return Usage();
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || seconds <= 0) return Usage();
  }
  PrepareForEnd();

  if (!SoundInit(SoundDefaultDevice, OutputRateHz, 0, 0, nullptr)) {
    std::fprintf(stderr, "efirator-play: %s\n", SoundFailureText());
    return 1;
  }
  SoundHandle stream = SoundStreamCreateUrl(url.c_str(), 0, 0, nullptr, nullptr);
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
