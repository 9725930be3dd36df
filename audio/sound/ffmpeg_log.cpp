/*
 * Replaces FFmpeg's log output with a handler that stores error lines in thread-local state, so
 * the clearing, the FFmpeg call and the queries must happen on the same thread.
 */
#include "audio/sound/ffmpeg_log.h"

#include <cstdarg>
#include <cstring>

extern "C" {
#include <libavutil/log.h>
}

namespace {

thread_local std::string lastError;
// Stays set when later error lines overwrite the text, until ClearFfmpegLog.
thread_local bool certificateRefused = false;

void KeepErrorLine(void* context, int level, const char* format, va_list arguments) {
  // FFmpeg's levels grow with verbosity, so this drops warnings and everything chattier.
  if (level > AV_LOG_ERROR) return;
  char line[512];
  int printPrefix = 0;
  av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
  size_t length = strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
  lastError.assign(line, length);
  // Both TLS back-ends name the certificate in every verification failure and nowhere else.
  if (lastError.find("certificate") != std::string::npos) certificateRefused = true;
}

}  // namespace

void CaptureFfmpegLog() { av_log_set_callback(KeepErrorLine); }

void ClearFfmpegLog() {
  lastError.clear();
  certificateRefused = false;
}

std::string LastFfmpegError() { return lastError; }

bool CertificateWasRefused() { return certificateRefused; }
