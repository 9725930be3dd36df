// SDL's disk driver on Windows opens its file for writing with no sharing, so nothing could read
// the capture while it plays. It writes into a pipe instead, which a thread of ours copies into
// the capture file as it comes; the copying ends when the driver closes the pipe.
#include <windows.h>

#include <cstdio>
#include <thread>

#include "tests/audio/disk_audio_target.h"

std::string DiskAudioTarget(const std::string& captureFile) {
  std::string pipe = "\\\\.\\pipe\\efirator-sound-capture-" + std::to_string(GetCurrentProcessId());
  HANDLE reader = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 1 << 16, 0,
                                   nullptr);
  FILE* copy = std::fopen(captureFile.c_str(), "wb");
  if (reader == INVALID_HANDLE_VALUE || !copy) {
    if (copy) std::fclose(copy);
    return captureFile;  // the capture then stays empty and the tests say so
  }
  std::thread([reader, copy] {
    if (ConnectNamedPipe(reader, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
      char piece[1 << 14];
      DWORD got = 0;
      while (ReadFile(reader, piece, sizeof piece, &got, nullptr) && got > 0) {
        std::fwrite(piece, 1, got, copy);
        std::fflush(copy);
      }
    }
    std::fclose(copy);
    CloseHandle(reader);
  }).detach();
  return pipe;
}
