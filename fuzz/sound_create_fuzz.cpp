// The sound library's create over any stream bytes, served on loopback as an HTTP or an ICY
// server with any of the content types radio servers send, ICY metadata blocks woven in at a
// chosen interval: never a crash, create gives up in time (also on frames longer than the ring
// and on playlists that name themselves), and a created stream plays and is freed with its
// thread and every connection and file it had.
#include <dirent.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio/sound/sound.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/served_bytes.h"

namespace {

constexpr std::array<const char*, 7> ContentTypes = {
    "audio/mpeg", "audio/aacp", "application/ogg", "audio/flac", "audio/x-mpegurl", "text/html", "",
};
constexpr int MetaIntervalMost = 8192;
// Streams whose demuxer opens further URLs (playlists) connect again; a master playlist may name
// itself hundreds of times, and a demuxer that followed every variant would show it in memory
// well before this many.
constexpr int ConnectionsServed = 1000;
// Create gives up after 10 s without an answer; the close comes much sooner.
constexpr auto CreateLimit = std::chrono::seconds(12);
constexpr auto SettleLimit = std::chrono::seconds(2);

std::string StreamHead(FuzzedDataProvider& input) {
  auto choice = input.ConsumeIntegral<uint8_t>();
  const char* type = ContentTypes[choice % ContentTypes.size()];
  bool icy = choice / ContentTypes.size() % 2 == 1;
  std::string head = icy ? "ICY 200 OK\r\nicy-name: Fuzz\r\n" : "HTTP/1.0 200 OK\r\n";
  if (*type) head += std::string("Content-Type: ") + type + "\r\n";
  if (icy) {
    head += "icy-metaint: " + std::to_string(input.ConsumeIntegralInRange(1, MetaIntervalMost)) + "\r\n";
  }
  return head + "\r\n";
}

size_t EntriesOf(const char* folder) {
  size_t count = 0;
  if (DIR* dir = opendir(folder)) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

// A joined thread may still be listed for a moment while the system finishes its exit.
bool ComesBackTo(const char* folder, size_t count) {
  auto until = std::chrono::steady_clock::now() + SettleLimit;
  while (EntriesOf(folder) != count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Require(SoundInit(SoundDefaultDevice, 44100, 0, 0, nullptr), "the dummy output opens");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t threads = EntriesOf("/proc/self/task");
  const size_t files = EntriesOf("/proc/self/fd");
  FuzzedDataProvider input(data, size);
  std::string head = StreamHead(input);
  ServedBytes served = TakeServedBytes(input, head);
  loopback::ScriptedServer server(served.script, FuzzServerOptions(0, ConnectionsServed));
  Require(server.Listening(), "a loopback server can listen");

  auto began = std::chrono::steady_clock::now();
  SoundHandle stream = SoundStreamCreateUrl(server.Url("/stream").c_str(), 0, 0, nullptr, nullptr);
  Require(std::chrono::steady_clock::now() - began < CreateLimit, "create gives up in time");
  SoundChannelPlay(stream, false);
  SoundChannelSetAttribute(stream, SoundAttribVolume, 0.5f);
  Require(SoundStreamFree(stream) == (stream != 0), "a created stream can be freed");
  server.Stop();
  Require(ComesBackTo("/proc/self/task", threads), "free ends the stream's threads");
  Require(ComesBackTo("/proc/self/fd", files), "free closes every connection and file");
  return 0;
}
