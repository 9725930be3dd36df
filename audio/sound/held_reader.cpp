/*
 * Builds an AVIOContext over a string and an optional connection, and collects a playlist from a
 * connection into a string. FFmpeg calls ReadHeld when the reader needs more data; it hands out
 * the held bytes first and turns to the connection once they are used up. The state behind opaque
 * owns that connection until the reader is closed.
 */
#include "audio/sound/held_reader.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

namespace {

constexpr int ReaderBufferBytes = 32 * 1024;

struct HeldBytes {
  std::string bytes;
  size_t served = 0;
  AVIOContext* rest = nullptr;  // owned
};

int ReadHeld(void* opaque, uint8_t* target, int size) {
  auto* held = static_cast<HeldBytes*>(opaque);
  if (held->served < held->bytes.size()) {
    // One call never mixes both sources: with 7 bytes held and 32768 asked for it returns 7, and
    // the next call reads the connection.
    size_t count = std::min(held->bytes.size() - held->served, static_cast<size_t>(size));
    std::memcpy(target, held->bytes.data() + held->served, count);
    held->served += count;
    return static_cast<int>(count);
  }
  if (!held->rest) return AVERROR_EOF;
  int read = avio_read_partial(held->rest, target, size);
  return read == 0 ? AVERROR_EOF : read;
}

}  // namespace

AVIOContext* OpenHeldReader(std::string bytes, AVIOContext* rest) {
  auto* held = new HeldBytes{std::move(bytes), 0, rest};
  auto* buffer = static_cast<unsigned char*>(av_malloc(ReaderBufferBytes));
  AVIOContext* reader = buffer ? avio_alloc_context(buffer, ReaderBufferBytes, 0, held, ReadHeld, nullptr, nullptr)
                               : nullptr;
  if (!reader) {
    av_free(buffer);
    avio_closep(&held->rest);
    delete held;
    return nullptr;
  }
  return reader;
}

void CloseHeldReader(AVIOContext*& reader) {
  if (!reader) return;
  auto* held = static_cast<HeldBytes*>(reader->opaque);
  avio_closep(&held->rest);
  delete held;
  // Freed through the context, as FFmpeg may have replaced the buffer it was given;
  // avio_context_free does not free it.
  av_freep(&reader->buffer);
  avio_context_free(&reader);
}

int ReadPlaylistRest(AVIOContext* connection, std::string& text) {
  unsigned char piece[16 * 1024];
  for (;;) {
    int read = avio_read(connection, piece, sizeof piece);
    // As the demuxer does, a connection that fails ends the playlist: a server that closes
    // without saying the length is common. Only a stop or the deadline gives up.
    if (read == AVERROR_EXIT) return read;
    if (read <= 0) return 0;
    if (text.size() + static_cast<size_t>(read) > PlaylistBytesMost) return AVERROR(EFBIG);
    text.append(reinterpret_cast<const char*>(piece), static_cast<size_t>(read));
  }
}
