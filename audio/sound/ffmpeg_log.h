#pragma once
// FFmpeg's own log lines are never printed: the player keeps its failures silent. The last error
// line of each thread is kept instead, for the diagnostic text, and a failed certificate check
// is noted so that the stream is not retried against a server that cannot be trusted.
#include <string>

// Installs the log handler; safe to call more than once.
void CaptureFfmpegLog();

// Forgets what this thread has logged so far.
void ClearFfmpegLog();

// The last error line FFmpeg logged on this thread since ClearFfmpegLog, or the empty text.
std::string LastFfmpegError();

// True when a TLS peer certificate was refused on this thread since ClearFfmpegLog.
bool CertificateWasRefused();
