/*
 * Checks how a reply is judged from its Content-Type and first bytes. One table pairs types with
 * demuxer names and is walked in a single test; the other pairs a type, the bytes so far and an
 * end flag with a reply kind, and runs as one named test per row.
 */
#include "audio/sound/content_type.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TypeCase {
  const char* contentType;
  const char* demuxer;  // "" when the type is not trusted to name a format
};

// Letter case, outer blanks and parameters after a semicolon make no difference, but the rest must
// match whole: "audio/mpegx" and "audio/mpe" both give "".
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
    EXPECT_EQ(DemuxerForContentType(c.contentType), c.demuxer) << "Content-Type \"" << c.contentType << '"';
  }
}

struct ReplyCase {
  const char* name;
  const char* contentType;
  std::string head;  // the first bytes so far
  bool complete;     // no more come
  ReplyKind kind;
};

// The explicit length keeps the four zero bytes, at the first of which a plain literal would end.
// Must stay above ReplyCases, which copies it during static initialisation.
const std::string Mp3Frame("\xFF\xFB\x90\x64\x00\x00\x00\x00", 8);

// A page or playlist type decides even with no bytes, while an audio type can be overruled by
// them. "<!doc" is Undecided while more may come and Stream once complete; "<ht" followed by 0xFF
// is Stream at once.
const ReplyCase ReplyCases[] = {
    {"AStream", "audio/mpeg", Mp3Frame, false, ReplyKind::Stream},
    {"AStreamThatBeginsWithAnAngleBracket", "audio/mpeg", "<ht\xFF\xFB\x90\x64", false, ReplyKind::Stream},
    {"APageByItsType", "text/html; charset=utf-8", Mp3Frame, false, ReplyKind::Page},
    {"APageOfXhtml", "application/xhtml+xml", "", false, ReplyKind::Page},
    {"APageCalledAudio", "audio/mpeg", "\xEF\xBB\xBF\r\n  <!DOCTYPE HTML><html>", false, ReplyKind::Page},
    {"APageWithoutAType", "", "<html><head>", false, ReplyKind::Page},
    {"APlaylistByItsType", "application/vnd.apple.mpegurl", "", false, ReplyKind::Playlist},
    {"APlaylistCalledAudio", "audio/mpeg", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n", false, ReplyKind::Playlist},
    {"APlaylistMarkInAnotherCase", "audio/mpeg", "#extm3u\n", false, ReplyKind::Stream},
    {"TooFewBytesToTell", "audio/mpeg", "<!doc", false, ReplyKind::Undecided},
    {"TooFewBytesOfAPlaylist", "", "#EXT", false, ReplyKind::Undecided},
    {"NothingYet", "audio/mpeg", "", false, ReplyKind::Undecided},
    {"TooFewBytesAndNoMore", "audio/mpeg", "<!doc", true, ReplyKind::Stream},
    {"BlankTextAndNoMore", "audio/mpeg", "  \r\n", true, ReplyKind::Stream},
};

class Replies : public testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, AreToldByTypeAndFirstBytes) {
  const ReplyCase& reply = GetParam();
  EXPECT_EQ(KindOfReply(reply.contentType, reply.head, reply.complete), reply.kind);
}

// The row's name becomes the test's suffix, so names must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(ContentType, Replies, testing::ValuesIn(ReplyCases),
                         [](const auto& testCase) { return testCase.param.name; });

}  // namespace
