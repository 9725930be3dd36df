// efirator-play URL [SECONDS]: opens the default output, plays the stream at full volume for the
// given time or until interrupted, and frees it. Says on stderr what failed when it fails.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "audio/sound/sound.h"

namespace {

constexpr uint32_t OutputRateHz = 44100;

// Between the signal thread and main.
struct EndWatch {
  std::mutex lock;
  std::condition_variable ended;
  bool playing = false;       // the stream is created; from now on an end signal frees it first
  bool endRequested = false;
};

// Never destroyed: the signal thread may still wait on it while the process exits.
EndWatch& watch = *new EndWatch;

int Usage() {
  std::fprintf(stderr, "usage: efirator-play URL [SECONDS]\n");
  return 2;
}

// The one thread that takes SIGINT and SIGTERM. While the stream is still being opened, which
// nothing outside the library can cut short, the signal ends the program at once, as it would
// have without us; once it plays, main frees it and exits normally.
void WatchForEnd(sigset_t endSignals) {
  int number = 0;
  if (sigwait(&endSignals, &number) != 0) return;
  std::lock_guard<std::mutex> lock(watch.lock);
  if (!watch.playing) {
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
    _exit(128 + number);
  }
  watch.endRequested = true;
  watch.ended.notify_all();
}

// Blocks until an end signal, or until seconds have passed when seconds > 0.
void WaitForEnd(double seconds) {
  std::unique_lock<std::mutex> lock(watch.lock);
  watch.playing = true;
  auto requested = [] { return watch.endRequested; };
  if (seconds <= 0) {
    watch.ended.wait(lock, requested);
  } else {
    watch.ended.wait_for(lock, std::chrono::duration<double>(seconds), requested);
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
  // Blocked before any other thread starts, so that every thread inherits the mask and the
  // signals reach only the signal thread.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
  std::thread(WatchForEnd, endSignals).detach();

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
