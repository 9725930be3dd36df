#include "audio/sound/output_device.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

// About 46 ms at 44.1 kHz: a volume change is still heard within a tenth of a second, and the
// device thread and the sound server wake half as often as with the common 1024, which is most
// of what playing costs.
constexpr Uint16 DeviceBufferFrames = 2048;
// The player keeps one stream; a few more cost nothing and keep overlapping calls harmless.
constexpr size_t MaxChannels = 8;
constexpr size_t MixChunkSamples = 4096;
constexpr float FullScale = 1.0f / 32768.0f;
// An MP3 decoder joining a stream mid-way rebuilds nothing of the first frame or two, whose bits
// lie in frames it never got, and gives about 46 ms of digital silence first. A channel starts
// past at most this much of it, so the station is heard that much sooner.
constexpr double SilentLeadSeconds = 0.1;

struct OutputDevice {
  bool ready = false;                                // OpenOutputDevice succeeded
  std::string name;                                  // as SDL names it; empty for the default
  SDL_AudioSpec wanted{};                            // userdata: the opening's number
  bool runsIdle = false;                             // kept running while no channel plays
  SDL_AudioDeviceID id = 0;                          // the current opening; 0 while closed
  uintptr_t openings = 0;                            // control thread: how often it was opened
  std::atomic<uintptr_t> mixing{0};                  // the opening whose callback may mix
  int rate = 0;
  // Changed only while the current opening is locked, or while there is none.
  std::array<PlaybackChannel*, MaxChannels> mixed{};
  std::array<RingSample, MixChunkSamples> chunk{};   // the callback's scratch
  std::thread closer;                                // closing the opening before, if any
};

// Never destroyed: the process may end while the device thread or a close still runs.
OutputDevice& output = *new OutputDevice;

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

void MixChannels(void* opening, Uint8* stream, int length) {
  float* target = reinterpret_cast<float*>(stream);
  size_t count = static_cast<size_t>(length) / sizeof(float);
  std::fill(target, target + count, 0.0f);
  // An opening still being closed plays silence and leaves the channels to the current one.
  if (reinterpret_cast<uintptr_t>(opening) != output.mixing.load(std::memory_order_acquire)) return;
  for (PlaybackChannel* channel : output.mixed) {
    if (channel) MixChannel(*channel, target, count);
  }
}

// SDL counts outputs from 0; device -1 is the system default, which SDL opens by a null name.
bool DeviceName(int device, std::string& name) {
  name.clear();
  if (device == -1) return true;
  if (device < 1 || device > SDL_GetNumAudioDevices(0)) return false;
  const char* found = SDL_GetAudioDeviceName(device - 1, 0);
  if (found) name = found;
  return found != nullptr;
}

// Opens the device and starts its thread: the first callback comes at once, so the first
// samples of a channel that starts now are the next ones the sound server takes.
bool StartDevice(std::string* failure) {
  output.wanted.userdata = reinterpret_cast<void*>(++output.openings);
  output.mixing.store(output.openings, std::memory_order_release);
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the hardware wants, the mixer sees only this.
  output.id = SDL_OpenAudioDevice(output.name.empty() ? nullptr : output.name.c_str(), 0, &output.wanted,
                                  &obtained, 0);
  if (output.id == 0) {
    if (failure) *failure = std::string("cannot open the output device: ") + SDL_GetError();
    return false;
  }
  SDL_PauseAudioDevice(output.id, 0);
  return true;
}

// A sound server plays out whatever it was given, so a device left running idle would put its
// whole buffer of silence in front of the next stream; closed, that buffer is dropped with it.
// A file or a null output holds nothing ahead and keeps running, so that its timeline goes on.
bool DriverRunsIdle() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool NothingMixed() {
  return std::all_of(output.mixed.begin(), output.mixed.end(), [](PlaybackChannel* c) { return c == nullptr; });
}

// SDL's close waits for the device thread to finish its wait for the sound server, up to a
// buffer on a real output and seconds on an idle null sink, so it runs on a thread of its own
// while the control thread goes on; the opening is already out of the mixer. SDL is not made
// to open and close at the same time, so the next opening or close waits for this one.
void FinishClosing() {
  if (output.closer.joinable()) output.closer.join();
}

void CloseDeviceLater() {
  FinishClosing();
  try {
    output.closer = std::thread(SDL_CloseAudioDevice, output.id);
  } catch (const std::system_error&) {
    SDL_CloseAudioDevice(output.id);
  }
  output.id = 0;
}

}  // namespace

bool OpenOutputDevice(int device, uint32_t rate, std::string& failure) {
  if (output.ready) {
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
  if (!DeviceName(device, output.name)) {
    failure = "no such output device";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  output.wanted = {};
  output.wanted.freq = static_cast<int>(rate);
  output.wanted.format = AUDIO_F32SYS;
  output.wanted.channels = OutputChannels;
  output.wanted.samples = DeviceBufferFrames;
  output.wanted.callback = MixChannels;
  // Opened once here so that a missing device fails now, not at the first stream.
  if (!StartDevice(&failure)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  output.runsIdle = DriverRunsIdle();
  if (!output.runsIdle) {
    output.mixing.store(0, std::memory_order_release);
    CloseDeviceLater();
  }
  output.ready = true;
  output.rate = static_cast<int>(rate);
  return true;
}

bool OutputDeviceIsOpen() { return output.ready; }

int OutputRate() { return output.rate; }

bool StartChannel(PlaybackChannel& channel) {
  if (channel.started) return true;
  auto slot = std::find(output.mixed.begin(), output.mixed.end(), nullptr);
  if (!output.ready || slot == output.mixed.end()) return false;
  // The callback does not see the channel yet, so this thread may read its ring meanwhile.
  SkipRingSilence(channel.ring, static_cast<size_t>(SilentLeadSeconds * output.rate) * OutputChannels, OutputChannels);
  if (output.id == 0) {
    // Closed, so no callback runs: the channel goes in first and is in the very first buffer.
    FinishClosing();
    *slot = &channel;
    if (!StartDevice(nullptr)) {
      *slot = nullptr;
      return false;
    }
  } else {
    SDL_LockAudioDevice(output.id);
    *slot = &channel;
    SDL_UnlockAudioDevice(output.id);
  }
  channel.started = true;
  return true;
}

void StopChannel(PlaybackChannel& channel) {
  if (!channel.started) return;
  SDL_LockAudioDevice(output.id);
  std::replace(output.mixed.begin(), output.mixed.end(), &channel, static_cast<PlaybackChannel*>(nullptr));
  bool closing = !output.runsIdle && NothingMixed();
  if (closing) output.mixing.store(0, std::memory_order_release);
  SDL_UnlockAudioDevice(output.id);
  channel.started = false;
  if (closing) CloseDeviceLater();
}
