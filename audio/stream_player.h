#pragma once
// The program's one radio stream and its volume. GUI thread only; the sound itself is made by
// the sound library's own threads once a stream plays.
#include <cstdint>
#include <string>

#include "audio/sound/sound.h"

struct StreamPlayer {
  SoundHandle streamHandle = 0;  // the stream created last; 0 when none or when opening failed
  std::string streamUrl;         // the URL opened last, as PlayUrl received it
  float volume = 0.5f;           // 0.0 silent to 1.0 full; matches the slider's start at 50
};

// Opens the default output at 44100 Hz; window is the main window's system handle.
void InitOutput(StreamPlayer& player, uintptr_t window);

// Stops the stream that plays, then opens url and starts it at the current volume. An empty or
// failing url leaves silence. The player keeps url itself: pass it moved, and it is not copied.
void PlayUrl(StreamPlayer& player, std::string url);

// position is the slider's, 0..100.
void SetVolume(StreamPlayer& player, int position);

// Gives the current stream the current volume.
void ApplyVolume(const StreamPlayer& player);
