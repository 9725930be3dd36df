#include "audio/sound/output_device.h"

#include <SDL.h>
#ifdef _WIN32
#include <objbase.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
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
// How long the end of the process waits for the output to close: a tenth of a second as a rule,
// seconds on an idle null sink, and a sound server that stopped answering holds it no longer.
constexpr auto ClosingAtExitMost = std::chrono::seconds(5);

struct OutputDevice {
  bool ready = false;                                // OpenOutputDevice succeeded
  std::string name;                                  // as SDL names it; empty for the default
  SDL_AudioSpec wanted{};                            // set once; each opening adds its number
  bool runsIdle = false;                             // kept running while no channel plays
  int rate = 0;
  std::atomic<uintptr_t> mixing{0};                  // the opening whose callback may mix
  std::array<RingSample, MixChunkSamples> chunk{};   // the callback's scratch
  // Shared by the control thread and the closer, which never holds it while SDL waits for a
  // sound server.
  std::mutex lock;
  std::condition_variable closeHandedOver;
  std::condition_variable closerIdle;
  SDL_AudioDeviceID id = 0;                          // the current opening; 0 while closed
  SDL_AudioDeviceID closing = 0;                     // the opening the closer is closing; 0 none
  bool closerOpening = false;                        // the closer opens the device for the mixer
  uintptr_t openings = 0;                            // how often it was opened
  bool closerRuns = false;                           // else closes are made where they are asked
  // Changed under lock, and also under the current opening's device lock while there is one.
  std::array<PlaybackChannel*, MaxChannels> mixed{};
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

// A new opening, paused: its thread runs, but no callback comes before it is unpaused. Reads only
// what OpenOutputDevice set, so the closer may call it without the lock.
SDL_AudioDeviceID OpenPaused(uintptr_t opening, std::string* failure) {
  SDL_AudioSpec wanted = output.wanted;
  wanted.userdata = reinterpret_cast<void*>(opening);
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the hardware wants, the mixer sees only this.
  SDL_AudioDeviceID id =
      SDL_OpenAudioDevice(output.name.empty() ? nullptr : output.name.c_str(), 0, &wanted, &obtained, 0);
  if (id == 0 && failure) *failure = std::string("cannot open the output device: ") + SDL_GetError();
  return id;
}

// Opens the device and starts it at once: the first callback comes straight away, so the first
// samples of a channel that starts now are the next ones the sound server takes. Under lock,
// with nothing being closed or opened.
bool StartDevice(std::string* failure) {
  output.mixing.store(++output.openings, std::memory_order_release);
  output.id = OpenPaused(output.openings, failure);
  if (output.id == 0) return false;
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

// Opens the device for the channels that started while a close went on, with the lock let go
// meanwhile: the opening stays paused, so no callback reads the mixer before it is the current
// one, and the control thread never waits for a sound server here. Under lock.
void OpenForWaitingChannels(std::unique_lock<std::mutex>& lock) {
  uintptr_t opening = ++output.openings;
  output.mixing.store(opening, std::memory_order_release);
  output.closerOpening = true;
  lock.unlock();
  SDL_AudioDeviceID id = OpenPaused(opening, nullptr);
  lock.lock();
  output.closerOpening = false;
  if (id == 0) return;
  if (NothingMixed()) {
    // Every one of them stopped meanwhile: the closer's next round closes it again.
    output.closing = id;
    return;
  }
  output.id = id;
  SDL_PauseAudioDevice(id, 0);
}

// SDL's close waits for the device thread to finish its wait for the sound server: at least two
// device buffers, and seconds on an idle null sink. So closes are made here, one at a time,
// while the control thread goes on. SDL is not made to open and close at the same time, so a
// channel that starts meanwhile waits in the mixer, and the device opens for it here once the
// close is done: the channel's first samples still fill the opening's first buffer.
void RunCloser() {
#ifdef _WIN32
  // SDL's Windows output opens and closes through COM, which every thread that calls it starts.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
#endif
  std::unique_lock<std::mutex> lock(output.lock);
  for (;;) {
    output.closeHandedOver.wait(lock, [] { return output.closing != 0; });
    SDL_AudioDeviceID id = output.closing;
    lock.unlock();
    SDL_CloseAudioDevice(id);
    lock.lock();
    output.closing = 0;
    if (!NothingMixed()) OpenForWaitingChannels(lock);
    output.closerIdle.notify_all();
  }
}

void StartCloser() {
  try {
    std::thread(RunCloser).detach();
    output.closerRuns = true;
  } catch (const std::system_error&) {
    output.closerRuns = false;
  }
}

// Under lock, with the opening already out of the mixer.
void CloseDeviceLater() {
  SDL_AudioDeviceID id = output.id;
  output.id = 0;
  if (!output.closerRuns) {
    SDL_CloseAudioDevice(id);
    return;
  }
  output.closing = id;
  output.closeHandedOver.notify_one();
}

// A process that ends while its output is open or still closing can crash under Wine, whose
// sound driver, unloaded at the end, tears its server connection down under the threads that
// still use it. So once main has returned the output is closed, the channels left where they
// are, and SDL's own audio threads end too.
void CloseOutputAtExit() {
  std::unique_lock<std::mutex> lock(output.lock);
  output.ready = false;
  if (output.id != 0) {
    SDL_LockAudioDevice(output.id);
    output.mixing.store(0, std::memory_order_release);
    SDL_UnlockAudioDevice(output.id);
    CloseDeviceLater();
  }
  // No callback reads the mixer now, and an opening the closer is making meanwhile finds nothing
  // to play and is closed again.
  output.mixed.fill(nullptr);
  auto idle = [] { return output.closing == 0 && !output.closerOpening; };
  if (!output.closerIdle.wait_for(lock, ClosingAtExitMost, idle)) return;
  lock.unlock();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
  std::lock_guard<std::mutex> lock(output.lock);
  // Opened once here so that a missing device fails now, not at the first stream.
  if (!StartDevice(&failure)) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  output.runsIdle = DriverRunsIdle();
  if (!output.runsIdle) {
    StartCloser();
    output.mixing.store(0, std::memory_order_release);
    CloseDeviceLater();
  }
  output.ready = true;
  output.rate = static_cast<int>(rate);
  std::atexit(CloseOutputAtExit);
  return true;
}

bool OutputDeviceIsOpen() { return output.ready; }

int OutputRate() { return output.rate; }

bool StartChannel(PlaybackChannel& channel) {
  if (channel.started) return true;
  std::lock_guard<std::mutex> lock(output.lock);
  auto slot = std::find(output.mixed.begin(), output.mixed.end(), nullptr);
  if (!output.ready || slot == output.mixed.end()) return false;
  // The callback does not see the channel yet, so this thread may read its ring meanwhile.
  SkipRingSilence(channel.ring, static_cast<size_t>(SilentLeadSeconds * output.rate) * OutputChannels, OutputChannels);
  if (output.id != 0) {
    SDL_LockAudioDevice(output.id);
    *slot = &channel;
    SDL_UnlockAudioDevice(output.id);
  } else {
    // Closed, so no callback runs: the channel goes in first and is in the very first buffer,
    // opened now or by the closer once its close is done.
    *slot = &channel;
    if (output.closing == 0 && !output.closerOpening && !StartDevice(nullptr)) {
      *slot = nullptr;
      return false;
    }
  }
  channel.started = true;
  return true;
}

void StopChannel(PlaybackChannel& channel) {
  if (!channel.started) return;
  std::lock_guard<std::mutex> lock(output.lock);
  channel.started = false;
  if (output.id == 0) {
    // No opening, so no callback looks at the mixer.
    std::replace(output.mixed.begin(), output.mixed.end(), &channel, static_cast<PlaybackChannel*>(nullptr));
    return;
  }
  SDL_LockAudioDevice(output.id);
  std::replace(output.mixed.begin(), output.mixed.end(), &channel, static_cast<PlaybackChannel*>(nullptr));
  bool closing = !output.runsIdle && NothingMixed();
  if (closing) output.mixing.store(0, std::memory_order_release);
  SDL_UnlockAudioDevice(output.id);
  if (closing) CloseDeviceLater();
}
