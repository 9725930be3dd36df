#include "audio/stream_player.h"

namespace {
constexpr uint32_t OutputRate = 44100;
}

void ApplyVolume(const StreamPlayer& player) {
  SoundChannelSetAttribute(player.streamHandle, SoundAttribVolume, player.volume);
}

void InitOutput(StreamPlayer& player, uintptr_t window) {
  SoundInit(SoundDefaultDevice, OutputRate, 0, window, nullptr);
  ApplyVolume(player);
}

void PlayUrl(StreamPlayer& player, std::string url) {
  // A swap, not an assignment: a short URL assigned over a long one would keep its memory.
  player.streamUrl.swap(url);
  // Freed before the new one opens, so a station that fails to open still ends the last one.
  SoundStreamFree(player.streamHandle);
  player.streamHandle = SoundStreamCreateUrl(player.streamUrl.c_str(), 0, 0, nullptr, nullptr);
  SoundChannelPlay(player.streamHandle, false);
  ApplyVolume(player);
}

void SetVolume(StreamPlayer& player, int position) {
  player.volume = static_cast<float>(position / 100.0);
  ApplyVolume(player);
}
