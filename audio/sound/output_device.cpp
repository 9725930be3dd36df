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
#include <thread>

#include "audio/sound/start_thread.h"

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

// The device thread's life: its first opening, then opening and closing as the mixer wants (the
// output is open for the library's calls), then asked to close for good as the process ends.
enum class DeviceThread { Starting, Running, Ending, Ended };

struct OutputDevice {
  std::string name;                                  // as SDL names it; empty for the default
  SDL_AudioSpec wanted{};                            // set before the device thread starts
  bool runsIdle = false;                             // kept open while no channel plays
  int rate = 0;
  std::array<RingSample, MixChunkSamples> chunk{};   // the callback's scratch
  // Guards what follows. Taken by the control thread, the device thread and the callback, and
  // never held across a call into SDL, whose close waits for a callback that may be waiting here.
  std::mutex lock;
  std::condition_variable changed;                   // what the device should be, or the thread's phase
  std::array<PlaybackChannel*, MaxChannels> mixed{};
  bool mixing = false;                               // open and wanted: its callback mixes the channels
  bool mayOpen = true;                               // false from a try at opening till it works or a start
  DeviceThread phase = DeviceThread::Ended;
  std::string failure;                               // why the device thread's first opening failed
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

void MixChannels(void*, Uint8* stream, int length) {
  float* target = reinterpret_cast<float*>(stream);
  size_t count = static_cast<size_t>(length) / sizeof(float);
  std::fill(target, target + count, 0.0f);
  std::lock_guard<std::mutex> lock(output.lock);
  // A device being closed plays silence and leaves the channels to the next opening.
  if (!output.mixing) return;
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

// Under lock: whether the device should be open now.
bool DeviceWanted() {
  return output.phase == DeviceThread::Running && output.mayOpen && (output.runsIdle || !NothingMixed());
}

// Opens the device paused: its thread runs, but no callback comes before it is started.
SDL_AudioDeviceID OpenPaused(std::string& failure) {
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the hardware wants, the mixer sees only this.
  SDL_AudioDeviceID id =
      SDL_OpenAudioDevice(output.name.empty() ? nullptr : output.name.c_str(), 0, &output.wanted, &obtained, 0);
  if (id == 0) failure = std::string("cannot open the output device: ") + SDL_GetError();
  return id;
}

// Under lock, with the device just opened: starts it if it is still wanted. Its first callback
// comes at once, so the first samples of the channels waiting in the mixer fill the first buffer
// the sound server takes.
void StartIfWanted(SDL_AudioDeviceID id, std::unique_lock<std::mutex>& lock) {
  output.mixing = DeviceWanted();
  if (!output.mixing) return;
  lock.unlock();
  SDL_PauseAudioDevice(id, 0);
  lock.lock();
}

// Under lock, with the device closed: the thread is done. SDL keeps what it stored for a thread,
// such as its last error, until it is told to drop it, which it never is for a thread it did not
// start.
void EndDeviceThread(std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  SDL_TLSCleanup();
  lock.lock();
  output.phase = DeviceThread::Ended;
  output.changed.notify_all();
}

// The one thread that opens and closes the device, so that SDL never does both at once and no
// other thread waits for a sound server. SDL's close waits for its device thread's wait on the
// server (at least two device buffers, seconds on an idle null sink); a channel that starts
// meanwhile waits in the mixer, and the device opens for it as soon as the close is done.
void RunDevice() {
#ifdef _WIN32
  // SDL's Windows output opens and closes through COM, which every thread that calls it starts.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
#endif
  // The first opening shows that the device plays; on a sound server it is closed again at once.
  std::string failure;
  SDL_AudioDeviceID id = OpenPaused(failure);
  std::unique_lock<std::mutex> lock(output.lock);
  if (id == 0) {
    output.failure = failure;
    EndDeviceThread(lock);
    return;
  }
  output.phase = DeviceThread::Running;
  output.changed.notify_all();
  StartIfWanted(id, lock);
  for (;;) {
    output.changed.wait(lock, [&] { return DeviceWanted() != (id != 0) || output.phase == DeviceThread::Ending; });
    if (id != 0) {
      output.mixing = false;
      lock.unlock();
      SDL_CloseAudioDevice(id);
      id = 0;
      lock.lock();
    } else if (output.phase == DeviceThread::Ending) {
      EndDeviceThread(lock);
      return;
    } else {
      // A start meanwhile allows the next try, so a failed opening is not tried again and again.
      output.mayOpen = false;
      lock.unlock();
      id = OpenPaused(failure);
      lock.lock();
      if (id == 0) continue;
      output.mayOpen = true;
      StartIfWanted(id, lock);
    }
  }
}

// Detached: the exit waits for it only so long, since a sound server may hang its close.
bool StartDeviceThread() {
  std::thread device;
  if (!StartThread(device, RunDevice)) return false;
  device.detach();
  return true;
}

// A process that ends while its output is open or still closing can crash under Wine, whose
// sound driver, unloaded at the end, tears its server connection down under the threads that
// still use it. So once main has returned the output is closed, the channels left where they
// are, and SDL's own audio threads end too.
void CloseOutputAtExit() {
  std::unique_lock<std::mutex> lock(output.lock);
  output.phase = DeviceThread::Ending;
  output.mixing = false;
  output.mixed.fill(nullptr);
  output.changed.notify_all();
  if (!output.changed.wait_for(lock, ClosingAtExitMost, [] { return output.phase == DeviceThread::Ended; })) return;
  lock.unlock();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

bool OpenOutputDevice(int device, uint32_t rate, std::string& failure) {
  if (OutputDeviceIsOpen()) {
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
  output.runsIdle = DriverRunsIdle();
  std::unique_lock<std::mutex> lock(output.lock);
  output.phase = DeviceThread::Starting;
  // Opened once now so that a missing device fails here, not at the first stream.
  bool started = StartDeviceThread();
  if (started) output.changed.wait(lock, [] { return output.phase != DeviceThread::Starting; });
  if (!started || output.phase == DeviceThread::Ended) {
    failure = started ? output.failure : "no thread for the output device";
    output.phase = DeviceThread::Ended;
    lock.unlock();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  output.rate = static_cast<int>(rate);
  std::atexit(CloseOutputAtExit);
  return true;
}

bool OutputDeviceIsOpen() {
  std::lock_guard<std::mutex> lock(output.lock);
  return output.phase == DeviceThread::Running;
}

int OutputRate() { return output.rate; }

bool StartChannel(PlaybackChannel& channel) {
  if (channel.started) return true;
  std::lock_guard<std::mutex> lock(output.lock);
  auto slot = std::find(output.mixed.begin(), output.mixed.end(), nullptr);
  if (output.phase != DeviceThread::Running || slot == output.mixed.end()) return false;
  // The callback does not see the channel yet, so this thread may read its ring meanwhile.
  SkipRingSilence(channel.ring, static_cast<size_t>(SilentLeadSeconds * output.rate) * OutputChannels, OutputChannels);
  bool wanted = DeviceWanted();
  *slot = &channel;
  output.mayOpen = true;
  channel.started = true;
  if (DeviceWanted() != wanted) output.changed.notify_all();
  return true;
}

void StopChannel(PlaybackChannel& channel) {
  if (!channel.started) return;
  std::lock_guard<std::mutex> lock(output.lock);
  channel.started = false;
  bool wanted = DeviceWanted();
  std::replace(output.mixed.begin(), output.mixed.end(), &channel, static_cast<PlaybackChannel*>(nullptr));
  if (DeviceWanted() != wanted) output.changed.notify_all();
}
