// The library's calls: the handle table and the order in which a stream is made and undone.
#include "audio/sound/sound.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "audio/sound/ffmpeg_log.h"
#include "audio/sound/network_io.h"
#include "audio/sound/output_device.h"
#include "audio/sound/stream_decode.h"
#include "audio/sound/stream_record.h"
#include "audio/sound/stream_thread.h"
#include "audio/sound/url_limits.h"

namespace {

// Decoded audio each stream may hold. A network stall is covered by the compressed audio read
// ahead of it as well, which is ten times smaller; this bounds the memory.
constexpr double RingSeconds = 1.0;
// FFmpeg cuts a URL's path at 4 KiB and its host at 1 KiB (url_limits.h), so a URL longer than
// this is one it cannot open as written, but for a fragment that is never sent; it is refused
// before anything copies it.
constexpr size_t LongestUrl = 8192;
// The crossfade where a new connection does not continue the old one: short enough not to be
// heard as a fade, long enough not to click.
constexpr double JoinFadeSeconds = 0.01;
// Decoded audio a stream needs before it sounds, at start and after running dry. Servers send
// seconds at connect, so this costs next to nothing and keeps the start free of gaps.
constexpr double StartSeconds = 0.2;

struct Library {
  std::map<SoundHandle, StreamRecord*> streams;  // control thread only
  SoundHandle lastHandle = 0;
  std::string failure;                           // for SoundFailureText
};

// Never destroyed: the process may end with a stream playing, and its thread and the device
// callback may still look at the records while static objects go away.
Library& library = *new Library;

StreamRecord* FindStream(SoundHandle handle) {
  auto found = library.streams.find(handle);
  return found == library.streams.end() ? nullptr : found->second;
}

SoundHandle NewHandle() {
  do {
    ++library.lastHandle;
  } while (library.lastHandle == 0 || library.streams.count(library.lastHandle));
  return library.lastHandle;
}

size_t SamplesFor(double seconds) {
  return static_cast<size_t>(seconds * OutputRate()) * OutputChannels;
}

void DestroyStream(StreamRecord* record) {
  StopChannel(record->channel);
  StopStreamThread(*record);
  CloseStreamSource(record->source);
  FreeResampler(record->resampler);
  delete record;
}

SoundHandle Fail(std::string text) {
  std::string detail = LastFfmpegError();
  if (CertificateWasRefused()) text = "certificate not trusted: " + text;
  if (!detail.empty()) text += " (" + detail + ")";
  library.failure = text;
  return 0;
}

}  // namespace

bool SoundInit(int device, uint32_t frequency, uint32_t, uintptr_t, const void*) {
  CaptureFfmpegLog();
  library.failure.clear();
  return OpenOutputDevice(device, frequency, library.failure);
}

SoundHandle SoundStreamCreateUrl(const char* url, uint64_t, uint32_t, SoundDownloadProc, void*) {
  library.failure.clear();
  ClearFfmpegLog();
  if (!OutputDeviceIsOpen()) return Fail("no output device");
  if (!url || !*url) return Fail("no URL");
  if (strnlen(url, LongestUrl + 1) > LongestUrl) return Fail("URL longer than " + std::to_string(LongestUrl) + " bytes");
  if (std::string cut = WhyFfmpegWouldCut(url); !cut.empty()) return Fail(cut);

  auto record = std::make_unique<StreamRecord>();
  record->resampler.outputRate = OutputRate();
  InitStreamRecord(*record, url);
  InitRingBuffer(record->channel.ring, SamplesFor(RingSeconds), SamplesFor(JoinFadeSeconds));
  record->channel.resumeFill = SamplesFor(StartSeconds);

  std::string failure;
  SetStreamDeadline(*record, std::chrono::microseconds(NetworkTimeoutMicroseconds));
  bool ready = OpenRecordSource(*record, failure);
  if (ready && !FillBeforePlay(*record)) {
    ready = false;
    failure = "no audio in the stream";
  }
  SetStreamDeadline(*record, {});
  if (ready && !StartStreamThread(*record)) {
    ready = false;
    failure = "no thread for the stream";
  }
  if (!ready) {
    DestroyStream(record.release());
    return Fail(failure);
  }
  SoundHandle handle = NewHandle();
  library.streams[handle] = record.release();
  return handle;
}

bool SoundChannelPlay(SoundHandle handle, bool) {
  StreamRecord* record = FindStream(handle);
  return record && StartChannel(record->channel);
}

bool SoundChannelSetAttribute(SoundHandle handle, uint32_t attribute, float value) {
  StreamRecord* record = FindStream(handle);
  if (!record || attribute != SoundAttribVolume || std::isnan(value)) return false;
  record->channel.gain.store(std::fmin(std::fmax(value, 0.0f), 1.0f));
  return true;
}

bool SoundStreamFree(SoundHandle handle) {
  StreamRecord* record = FindStream(handle);
  if (!record) return false;
  library.streams.erase(handle);
  DestroyStream(record);
  return true;
}

uint32_t SoundStreamJoins(SoundHandle handle) {
  StreamRecord* record = FindStream(handle);
  return record ? record->joins.load() : 0;
}

const char* SoundFailureText() { return library.failure.c_str(); }
