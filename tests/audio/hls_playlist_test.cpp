/*
 * Checks the playlist functions on literal texts, with no network: choosing a master's variant,
 * reducing a text to its media lines, recognising the opening mark and resolving a reference
 * against its base. Most cases are table rows with the exact result expected, and a mismatch does
 * not stop the rows after it.
 */
#include "audio/sound/hls_playlist.h"

#include <gtest/gtest.h>

namespace {

using namespace std::literals;

// Texts as string views, so that a NUL inside one counts.
struct VariantCase {
  // A plain literal is measured up to its first NUL, so a row with a NUL inside needs the sv
  // suffix to keep its full length.
  std::string_view text;
  // The variant's address as the text writes it, or "" for none; in the media lines test, the
  // whole text expected.
  const char* chosen;
};

TEST(HlsPlaylist, ChoosesTheVariantOfTheHighestBandwidth) {
  // Of 64000, 128000 and 96000 the middle entry wins, so place does not decide; on a tie the first
  // stays. AVERAGE-BANDWIDTH=900 must not be read as BANDWIDTH, or x would beat y. A number too
  // large for 64 bits must still beat 7.
  const VariantCase cases[] = {
      {"#EXTM3U\n#EXTINF:2,\nseg0.ts\n", ""},
      {"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\na.m3u8\n", "a.m3u8"},
      {"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=64000\nlow\n#EXT-X-STREAM-INF:BANDWIDTH=128000\nhigh\n"
       "#EXT-X-STREAM-INF:BANDWIDTH=96000\nmid\n",
       "high"},
      {"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=5\nfirst\n#EXT-X-STREAM-INF:BANDWIDTH=5\nsecond\n", "first"},
      {"#EXTM3U\n#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=900,BANDWIDTH=2\nx\n#EXT-X-STREAM-INF:BANDWIDTH=3\ny\n", "y"},
      {"#EXTM3U\n#EXT-X-STREAM-INF:CODECS=\"mp4a.40.2\"\n# a comment\n\nz\n", "z"},
      {"#EXTM3U\r\n#EXT-X-STREAM-INF:BANDWIDTH=1\r\ncrlf\r\n", "crlf"},
      {"#EXTM3U\r#EXT-X-STREAM-INF:BANDWIDTH=1\rcr\r", "cr"},
      {"#EXTM3U\n#EXTINF:1,\0#EXT-X-STREAM-INF:BANDWIDTH=1\nnul\n"sv, "nul"},
      {"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=99999999999999999999999\nhuge\n#EXT-X-STREAM-INF:BANDWIDTH=7\nx\n",
       "huge"},
      {"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n", ""},
      {"", ""},
  };
  for (const VariantCase& c : cases) EXPECT_EQ(ChosenVariant(c.text), c.chosen) << c.text;
}

TEST(HlsPlaylist, MediaLinesKeepNoVariantOrRendition) {
  // Line ends come out as a single LF, added even after a last line that had none. The tag of a
  // variant goes but its address stays, as self.m3u8 shows.
  const VariantCase cases[] = {
      {"#EXTM3U\n#EXTINF:2,\nseg0.ts\n#EXT-X-ENDLIST\n", "#EXTM3U\n#EXTINF:2,\nseg0.ts\n#EXT-X-ENDLIST\n"},
      {"#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nself.m3u8\n#EXT-X-MEDIA:TYPE=AUDIO,URI=\"a.m3u8\"\n",
       "#EXTM3U\nself.m3u8\n"},
      {"#EXTM3U\r\n#EXTINF:2,\r\nseg.ts\r\n", "#EXTM3U\n#EXTINF:2,\nseg.ts\n"},
      // A tag after a bare CR is a line of its own to the demuxer.
      {"#EXTM3U\n#EXTINF:2,\r#EXT-X-STREAM-INF:BANDWIDTH=1\rv.m3u8", "#EXTM3U\n#EXTINF:2,\nv.m3u8\n"},
      {"#EXTM3U", "#EXTM3U\n"},
  };
  for (const VariantCase& c : cases) EXPECT_EQ(MediaPlaylistLines(c.text), c.chosen) << c.text;
}

TEST(HlsPlaylist, StartsAsPlaylistOnlyWithTheMark) {
  EXPECT_TRUE(StartsAsPlaylist("#EXTM3U\n"));
  EXPECT_TRUE(StartsAsPlaylist("#EXTM3U"));
  EXPECT_FALSE(StartsAsPlaylist("#EXTM3"));
  // A byte order mark ahead of the tag counts as no playlist.
  EXPECT_FALSE(StartsAsPlaylist("\xef\xbb\xbf#EXTM3U\n"));
  EXPECT_FALSE(StartsAsPlaylist("G@\x11"));
  EXPECT_FALSE(StartsAsPlaylist(""));
}

struct ReferenceCase {
  const char* base;
  const char* reference;
  const char* resolved;
};

TEST(HlsPlaylist, ResolvesReferencesAsLinksAre) {
  // A relative path replaces the base's last segment and drops its query, while "?8" keeps the
  // path and changes only the query. The file address comes back unchanged: resolving does not
  // filter schemes.
  const ReferenceCase cases[] = {
      {"http://host:8000/live/master.m3u8", "low/index.m3u8", "http://host:8000/live/low/index.m3u8"},
      {"http://host/live/master.m3u8?token=1", "index.m3u8", "http://host/live/index.m3u8"},
      {"http://host/live/master.m3u8", "/other/index.m3u8", "http://host/other/index.m3u8"},
      {"https://host/live/master.m3u8", "//cdn.example/x.m3u8", "https://cdn.example/x.m3u8"},
      {"http://host/live/master.m3u8?7", "?8", "http://host/live/master.m3u8?8"},
      {"http://host/live/master.m3u8", "http://elsewhere/a.m3u8", "http://elsewhere/a.m3u8"},
      {"http://host/live/master.m3u8", "file:///etc/passwd", "file:///etc/passwd"},
      {"http://host", "index.m3u8", "http://host/index.m3u8"},
      {"http://host?q", "index.m3u8", "http://host/index.m3u8"},
      {"http://host/a/b", "", "http://host/a/b"},
  };
  for (const ReferenceCase& c : cases) {
    EXPECT_EQ(ResolveReference(c.base, c.reference), c.resolved) << c.base << " + " << c.reference;
  }
}

}  // namespace
