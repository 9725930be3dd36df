#pragma once
// One HTTP/1.1 GET of a URL into a local file, over a plain TCP connection of its own. The URL
// is sent byte for byte as it stands; every URL is fetched as plain HTTP whatever its scheme.
// Blocks the calling thread: connecting takes as long as the system allows, sending the request
// at most 10 seconds, and every wait for data at most 10 seconds (1 second when a body without
// length or chunking is read until the server falls silent). However the body is framed, at
// most 1000000000 bytes of it are stored; the rest is not read. Keeps no state between calls.
#include <string>

#include "shell/cp1251.h"

// True when the status line holds "200" or "302" and the file at path (Windows-1251 bytes) was
// replaced; then the file holds the body, or as much of it as arrived. The body is written to a
// new scratch file beside path that takes its place at the end, so whatever stood at path (a
// symlink, a file with other hard links, a FIFO) is replaced, never written through; scratch
// files of path that killed runs left behind are removed first (RemoveLeftScratchFiles).
// False for a URL without "://" or host, a failed lookup or connection, a request not sent in
// time, no answer in time, any other status, a response head over 64 KiB, a file that cannot
// be created or cannot take the place of path, or a write to it that failed (a full disk); the
// file is then left exactly as it was and no scratch file stays. The connection is closed on
// every path.
bool DownloadToFile(const std::string& url, const std::string& path);

// The same with the file named as the system names it: a command's argument, which may hold
// characters that Windows-1251 has no byte for.
bool DownloadToSystemFile(const std::string& url, const SystemString& path);
