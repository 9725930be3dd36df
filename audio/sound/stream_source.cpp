#include "audio/sound/stream_source.h"

#include <cstring>

#include "audio/sound/content_type.h"
#include "audio/sound/held_reader.h"
#include "audio/sound/hls_playlist.h"
#include "audio/sound/network_io.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

namespace {

// Where the server does not name its format, the probe stops after this much: enough for every
// radio format, and about a second of a 128 kbit/s stream instead of FFmpeg's four.
constexpr unsigned ProbeBytes = 16 * 1024;
// Only for the few formats whose streams are not described by their headers.
constexpr int64_t AnalyzeMicroseconds = 500'000;
// Master playlists followed to reach a media playlist: one is the rule, a second is seen.
constexpr int MasterPlaylistsMost = 3;

std::string Describe(const char* step, int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return std::string(step) + ": " + text;
}

// The demuxer the Content-Type names or, where it names none, the one a look at the first bytes
// finds; those bytes stay in io for the demuxer.
bool PickDemuxer(StreamSource& source, AVIOContext* io, const std::string& url, std::string& failure) {
  std::string_view name = DemuxerForContentType(source.contentType);
  source.demuxer = name.empty() ? nullptr : av_find_input_format(std::string(name).c_str());
  if (source.demuxer) return true;
  int probed = av_probe_input_buffer2(io, &source.demuxer, url.c_str(), nullptr, 0, ProbeBytes);
  if (probed < 0) failure = Describe("unknown stream format", probed);
  return probed >= 0;
}

// Where the connection ended up after redirects; playlists name their URIs relative to it.
std::string LocationOf(AVIOContext* connection, const std::string& url) {
  uint8_t* location = nullptr;
  if (av_opt_get(connection, "location", AV_OPT_SEARCH_CHILDREN, &location) < 0 || !location) return url;
  std::string found = *location ? reinterpret_cast<const char*>(location) : url;
  av_free(location);
  return found;
}

// Reads the playlist at the connection and, while it is a master playlist, the variant it
// chooses, until a media playlist is reached; that one becomes source.playlist and url its
// address. FFmpeg's demuxer would open every variant of every master, without end or bound.
bool OpenMediaPlaylist(StreamSource& source, std::string& url, const AVIOInterruptCB& interrupt,
                       std::string& failure) {
  for (int masters = 0;; ++masters) {
    std::string text;
    int read = ReadPlaylistRest(source.connection, text);
    if (read < 0) {
      failure = Describe("cannot read the playlist", read);
      return false;
    }
    url = LocationOf(source.connection, url);
    std::string variant = ChosenVariant(text);
    if (variant.empty()) {
      source.playlist = OpenHeldReader(MediaPlaylistLines(text), nullptr);
      if (!source.playlist) failure = "out of memory";
      return source.playlist != nullptr;
    }
    if (masters == MasterPlaylistsMost) {
      failure = "the master playlists nest too deep";
      return false;
    }
    url = ResolveReference(url, variant);
    avio_closep(&source.connection);
    int connected = OpenStreamConnection(&source.connection, url.c_str(), interrupt);
    if (connected < 0) {
      failure = Describe("cannot connect to the variant", connected);
      return false;
    }
  }
}

bool OpenFormat(StreamSource& source, AVIOContext* io, const std::string& url, const AVIOInterruptCB& interrupt,
                std::string& failure) {
  source.format = avformat_alloc_context();
  if (!source.format) {
    failure = "out of memory";
    return false;
  }
  source.format->pb = io;
  source.format->interrupt_callback = interrupt;
  source.format->io_open = OpenNestedConnection;
  source.format->io_close2 = CloseNestedConnection;
  source.format->probesize = ProbeBytes;
  source.format->max_analyze_duration = AnalyzeMicroseconds;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", NetworkProtocols, 0);
  // The HLS demuxer would reuse its connections through FFmpeg's internals, which ours are not.
  av_dict_set(&options, "http_persistent", "0", 0);
  int opened = avformat_open_input(&source.format, url.c_str(), source.demuxer, &options);
  av_dict_free(&options);
  if (opened < 0) {
    failure = Describe("cannot read the stream", opened);
    return false;
  }
  return true;
}

// The demuxer's headers usually name the codec; only where they do not, a short look into the
// stream itself finds it.
int FindAudioStream(AVFormatContext* format, const AVCodec** codec) {
  int found = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, codec, 0);
  if (found >= 0) return found;
  int analysed = avformat_find_stream_info(format, nullptr);
  if (analysed < 0) return analysed;
  return av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, codec, 0);
}

bool OpenDecoder(StreamSource& source, std::string& failure) {
  const AVCodec* codec = nullptr;
  source.audioStream = FindAudioStream(source.format, &codec);
  if (source.audioStream < 0) {
    failure = Describe("no audio stream", source.audioStream);
    return false;
  }
  for (unsigned i = 0; i < source.format->nb_streams; ++i) {
    if (static_cast<int>(i) != source.audioStream) source.format->streams[i]->discard = AVDISCARD_ALL;
  }
  source.decoder = avcodec_alloc_context3(codec);
  source.packet = av_packet_alloc();
  source.frame = av_frame_alloc();
  if (!source.decoder || !source.packet || !source.frame) {
    failure = "out of memory";
    return false;
  }
  int result = avcodec_parameters_to_context(source.decoder, source.format->streams[source.audioStream]->codecpar);
  if (result >= 0) result = avcodec_open2(source.decoder, codec, nullptr);
  if (result < 0) {
    failure = Describe("cannot open the decoder", result);
    return false;
  }
  return true;
}

}  // namespace

bool ConnectStreamSource(StreamSource& source, const std::string& url, const AVIOInterruptCB& interrupt,
                         std::string& failure) {
  int connected = OpenStreamConnection(&source.connection, url.c_str(), interrupt);
  if (connected < 0) {
    failure = Describe("cannot connect", connected);
    return false;
  }
  source.contentType = ContentTypeOf(source.connection);
  if (PickDemuxer(source, source.connection, url, failure)) return true;
  CloseStreamSource(source);
  return false;
}

bool SourceReadsPlaylists(const StreamSource& source) {
  return source.demuxer && std::strcmp(source.demuxer->name, "hls") == 0;
}

bool OpenSourceDecoder(StreamSource& source, std::string url, const AVIOInterruptCB& interrupt, std::string& failure) {
  bool opened = (!SourceReadsPlaylists(source) || OpenMediaPlaylist(source, url, interrupt, failure)) &&
                OpenFormat(source, source.playlist ? source.playlist : source.connection, url, interrupt, failure) &&
                OpenDecoder(source, failure);
  if (!opened) CloseStreamSource(source);
  return opened;
}

bool OpenReadAheadSource(StreamSource& source, ReadAhead& ahead, const std::string& url,
                         const AVIOInterruptCB& interrupt, std::string& failure) {
  source.readAhead = OpenReadAheadReader(ahead);
  bool opened = false;
  if (!source.readAhead) {
    failure = "out of memory";
  } else if (source.demuxer || PickDemuxer(source, source.readAhead, url, failure)) {
    // A playlist's segments are connections of the demuxer's own, which nothing reads ahead.
    if (SourceReadsPlaylists(source)) {
      failure = "a playlist where the stream was";
    } else {
      opened = OpenFormat(source, source.readAhead, url, interrupt, failure) && OpenDecoder(source, failure);
    }
  }
  if (!opened) CloseStreamSource(source);
  return opened;
}

void CloseStreamSource(StreamSource& source) {
  av_frame_free(&source.frame);
  av_packet_free(&source.packet);
  avcodec_free_context(&source.decoder);
  avformat_close_input(&source.format);
  CloseHeldReader(source.playlist);
  CloseReadAheadReader(source.readAhead);
  avio_closep(&source.connection);
  source.demuxer = nullptr;
  source.audioStream = -1;
  source.frameConverted = 0;
}
