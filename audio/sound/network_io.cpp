#include "audio/sound/network_io.h"

#include <cstdlib>

namespace {

// The trusted store: the file SSL_CERT_FILE names, as OpenSSL-style tools honour it, when it is
// set and not empty; the system's bundle otherwise. Verification itself stays on either way.
const char* TrustedCaFile() {
  const char* named = std::getenv("SSL_CERT_FILE");
  return named && *named ? named : SystemCaBundle;
}

void AddNetworkOptions(AVDictionary** options) {
  av_dict_set(options, "protocol_whitelist", NetworkProtocols, 0);
  av_dict_set_int(options, "timeout", NetworkTimeoutMicroseconds, 0);
  av_dict_set_int(options, "rw_timeout", NetworkTimeoutMicroseconds, 0);
  // On Windows, schannel checks against the system's store and ignores ca_file.
  av_dict_set_int(options, "tls_verify", 1, 0);
  av_dict_set(options, "ca_file", TrustedCaFile(), 0);
}

int OpenWithNetworkOptions(AVIOContext** connection, const char* url, int flags, const AVIOInterruptCB& interrupt,
                           AVDictionary** options) {
  AddNetworkOptions(options);
  int result = avio_open2(connection, url, flags, &interrupt, options);
  av_dict_free(options);
  return result;
}

}  // namespace

int OpenStreamConnection(AVIOContext** connection, const char* url, const AVIOInterruptCB& interrupt) {
  AVDictionary* options = nullptr;
  // A radio stream is never sought; without this a server that sends a length invites the
  // demuxers to look at the end first.
  av_dict_set(&options, "seekable", "0", 0);
  return OpenWithNetworkOptions(connection, url, AVIO_FLAG_READ, interrupt, &options);
}

int OpenNestedConnection(AVFormatContext* format, AVIOContext** connection, const char* url, int flags,
                         AVDictionary** options) {
  AVDictionary* merged = nullptr;
  if (options) av_dict_copy(&merged, *options, 0);
  return OpenWithNetworkOptions(connection, url, flags, format->interrupt_callback, &merged);
}
