#include "audio/sound/output_device.h"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace {

// About 46 ms at 44.1 kHz: a volume change is still heard within a tenth of a second, and the
// device thread and the sound server wake half as often as with the common 1024, which is most
// of what playing costs.
constexpr Uint16 DeviceBufferFrames = 2048;
// The player keeps one stream; a few more cost nothing and keep overlapping calls harmless.
constexpr size_t MaxChannels = 8;
constexpr size_t MixChunkSamples = 4096;
constexpr float FullScale = 1.0f / 32768.0f;

struct OutputDevice {
  SDL_AudioDeviceID id = 0;                          // 0 while closed
  int rate = 0;
  std::array<PlaybackChannel*, MaxChannels> mixed{};  // changed only while the device is locked
  std::array<RingSample, MixChunkSamples> chunk{};   // the callback's scratch
};

OutputDevice output;

void MixChannel(PlaybackChannel& channel, float* target, size_t count) {
  if (channel.waitingForData) {
    if (RingBufferFill(channel.ring) < std::min(channel.resumeFill, channel.ring.capacity)) return;
    channel.waitingForData = false;
  }
  float scale = channel.gain.load(std::memory_order_relaxed) * FullScale;
  size_t done = 0;
  while (done < count) {
    size_t got = ReadRingBuffer(channel.ring, output.chunk.data(), std::min(count - done, MixChunkSamples));
    for (size_t i = 0; i < got; ++i) target[done + i] += scale * static_cast<float>(output.chunk[i]);
    done += got;
    if (got == 0) {
      channel.waitingForData = true;
      return;
    }
  }
}

void MixChannels(void*, Uint8* stream, int length) {
  float* target = reinterpret_cast<float*>(stream);
  size_t count = static_cast<size_t>(length) / sizeof(float);
  std::fill(target, target + count, 0.0f);
  for (PlaybackChannel* channel : output.mixed) {
    if (channel) MixChannel(*channel, target, count);
  }
}

// SDL counts outputs from 0; device -1 is the system default, which SDL opens by a null name.
bool DeviceName(int device, const char*& name) {
  name = nullptr;
  if (device == -1) return true;
  if (device < 1 || device > SDL_GetNumAudioDevices(0)) return false;
  name = SDL_GetAudioDeviceName(device - 1, 0);
  return name != nullptr;
}

}  // namespace

bool OpenOutputDevice(int device, uint32_t rate, std::string& failure) {
  if (output.id != 0) {
    failure = "the output device is already open";
    return false;
  }
  if (rate < 8000 || rate > 384000) {
    failure = "unsupported output rate";
    return false;
  }
  // The program around us owns its signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failure = std::string("no audio output: ") + SDL_GetError();
    return false;
  }
  const char* name = nullptr;
  if (!DeviceName(device, name)) {
    failure = "no such output device";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(rate);
  wanted.format = AUDIO_F32SYS;
  wanted.channels = OutputChannels;
  wanted.samples = DeviceBufferFrames;
  wanted.callback = MixChannels;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the hardware wants, the mixer sees only this.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
  if (id == 0) {
    failure = std::string("cannot open the output device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  output.id = id;
  output.rate = static_cast<int>(rate);
  SDL_PauseAudioDevice(id, 0);
  return true;
}

bool OutputDeviceIsOpen() { return output.id != 0; }

int OutputRate() { return output.rate; }

bool StartChannel(PlaybackChannel& channel) {
  if (channel.started) return true;
  auto slot = std::find(output.mixed.begin(), output.mixed.end(), nullptr);
  if (output.id == 0 || slot == output.mixed.end()) return false;
  SDL_LockAudioDevice(output.id);
  *slot = &channel;
  SDL_UnlockAudioDevice(output.id);
  channel.started = true;
  return true;
}

void StopChannel(PlaybackChannel& channel) {
  if (!channel.started) return;
  SDL_LockAudioDevice(output.id);
  std::replace(output.mixed.begin(), output.mixed.end(), &channel, static_cast<PlaybackChannel*>(nullptr));
  SDL_UnlockAudioDevice(output.id);
  channel.started = false;
}
