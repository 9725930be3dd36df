/*
 * Runs DemuxerForContentType over a table of header values, each with the format name expected
 * back. The accepted rows vary letter case, outer spaces and parameters after a semicolon; the
 * refused ones include near misses such as audio/mpegx and audio/mpe, so a match by prefix would
 * fail.
 */
#include "audio/sound/content_type.h"

#include <gtest/gtest.h>

namespace {

struct TypeCase {
  const char* contentType;
  const char* demuxer;  // "" when the type is not trusted to name a format
};

const TypeCase TypeCases[] = {
    {"audio/mpeg", "mp3"},
    {"Audio/MPEG", "mp3"},
    {"audio/mpeg; charset=UTF-8", "mp3"},
    {"  audio/mpeg  ", "mp3"},
    {"audio/aacp", "aac"},
    {"audio/aac", "aac"},
    {"application/ogg", "ogg"},
    {"audio/ogg;codecs=opus", "ogg"},
    {"audio/flac", "flac"},
    {"application/vnd.apple.mpegurl", "hls"},
    {"application/x-mpegURL", "hls"},
    {"audio/x-mpegurl", "hls"},
    {"application/octet-stream", ""},
    {"text/html", ""},
    {"audio/mpegx", ""},
    {"audio/mpe", ""},
    {";audio/mpeg", ""},
    {"", ""},
};

TEST(ContentType, NamesTheDemuxer) {
  for (const TypeCase& c : TypeCases) {
    // The rows share this one check, so the message has to say which of them failed.
    EXPECT_EQ(DemuxerForContentType(c.contentType), c.demuxer) << "Content-Type \"" << c.contentType << '"';
  }
}

}  // namespace
