#pragma once
// Every connection the engine makes, the stream's own and those a demuxer opens by itself
// (playlist segments, keys), goes through here, so that all of them get the same protocol
// whitelist, time-outs and certificate checks.
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

// Only network protocols: no playlist can make the engine open a local file or a device.
constexpr const char* NetworkProtocols = "http,https,tcp,tls,crypto";
// Connect and read time-out: a dead server cannot hold the caller longer than this.
constexpr int64_t NetworkTimeoutMicroseconds = 10'000'000;
// FFmpeg verifies no certificate unless told to and where to find the trusted ones: here,
// unless the environment's SSL_CERT_FILE names another store.
constexpr const char* SystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

// Opens url for reading, for the stream itself. Returns 0 or a negative FFmpeg error.
int OpenStreamConnection(AVIOContext** connection, const char* url, const AVIOInterruptCB& interrupt);

// The Content-Type the connection's server named, or the empty text.
std::string ContentTypeOf(AVIOContext* connection);

// True when the server said how long the body is and all of it has been read: the stream is over.
bool ConnectionReadWhole(AVIOContext* connection);

// AVFormatContext::io_open for the demuxer's own opens, with the same rules. A playlist among
// them (a live playlist reloaded, one that names no segment yet) is read whole here, at most
// PlaylistBytesMost, and handed on as a media playlist only; anything else streams as it comes.
int OpenNestedConnection(AVFormatContext* format, AVIOContext** connection, const char* url, int flags,
                         AVDictionary** options);

// AVFormatContext::io_close2 for what OpenNestedConnection opened.
int CloseNestedConnection(AVFormatContext* format, AVIOContext* connection);
