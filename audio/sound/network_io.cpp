#include "audio/sound/network_io.h"

#include <cstdlib>
#include <string>

extern "C" {
#include <libavutil/opt.h>
}

#include "audio/sound/held_reader.h"
#include "audio/sound/hls_playlist.h"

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

std::string ContentTypeOf(AVIOContext* connection) {
  uint8_t* contentType = nullptr;
  if (av_opt_get(connection, "mime_type", AV_OPT_SEARCH_CHILDREN, &contentType) < 0 || !contentType) return {};
  std::string named = reinterpret_cast<const char*>(contentType);
  av_free(contentType);
  return named;
}

bool ConnectionReadWhole(AVIOContext* connection) {
  int64_t length = avio_size(connection);
  return length >= 0 && avio_tell(connection) >= length;
}

int OpenNestedConnection(AVFormatContext* format, AVIOContext** connection, const char* url, int flags,
                         AVDictionary** options) {
  AVDictionary* merged = nullptr;
  if (options) av_dict_copy(&merged, *options, 0);
  AVIOContext* opened = nullptr;
  int result = OpenWithNetworkOptions(&opened, url, flags, format->interrupt_callback, &merged);
  if (result < 0) return result;
  std::string head(PlaylistMark.size(), '\0');
  int read = avio_read(opened, reinterpret_cast<unsigned char*>(head.data()), static_cast<int>(head.size()));
  if (read < 0 && read != AVERROR_EOF) {
    avio_closep(&opened);
    return read;
  }
  head.resize(read > 0 ? static_cast<size_t>(read) : 0);
  if (StartsAsPlaylist(head)) {
    result = ReadPlaylistRest(opened, head);
    avio_closep(&opened);
    if (result < 0) return result;
    *connection = OpenHeldReader(MediaPlaylistLines(head), nullptr);
  } else {
    *connection = OpenHeldReader(std::move(head), opened);
  }
  return *connection ? 0 : AVERROR(ENOMEM);
}

int CloseNestedConnection(AVFormatContext*, AVIOContext* connection) {
  CloseHeldReader(connection);
  return 0;
}
