// ResolveStreamUrl over playlists served on loopback, each with \n, \r and \r\n line ends, in a
// working directory of the test's own (the playlist is stored there as Temp.pls).
#include "directory/playlist_resolver.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "shell/cp1251.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_server.h"
#include "tests/support/working_directory.h"

namespace {

struct PlaylistCase {
  std::string name;
  std::vector<std::string> lines;
  std::string stream;  // what ResolveStreamUrl returns
  // False leaves the line end off the last line only; a row that doesn't name it keeps true.
  bool lastLineEnded = true;
};

std::vector<PlaylistCase> PlaylistCases() {
  // A tilde ends the result: "File1=http:~//a.example/" gives "http:", and a tilde standing before
  // the "http" leaves just "http". Trailing blanks and tabs stay, and so does whatever follows the
  // URL on its line, be it a second URL or the markup behind a link.
  return {
      {"HeaderAndCountLinesSkipped",
       {"[playlist]", "NumberOfEntries=2", "File1=http://203.0.113.5:8000/stream", "Title1=Jazz",
        "File2=http://198.51.100.7/other"},
       "http://203.0.113.5:8000/stream"},
      {"HttpsKeptWhole",
       {"[playlist]", "File1=https://secure.example/live?x=1"},
       "https://secure.example/live?x=1"},
      {"FileInsideATitleLineIsTaken",
       {"[playlist]", "Title0=My File of songs", "File1=http://a.example/"},
       "http"},
      {"OtherScheme", {"File1=mms://media.example/live"}, "http"},
      {"CapitalHttp", {"File1=HTTP://LOUD.EXAMPLE/live"}, "http"},
      {"RelativePath", {"File1=streams/live.mp3"}, "http"},
      {"TildeBeforeTheUrl", {"File1=~http://a.example/live"}, "http"},
      {"TildeInsideTheUrl", {"File1=http://a.example/~user/live"}, "http://a.example/"},
      {"TildeRightBehindHttp", {"File1=http~//a.example/"}, "http"},
      {"TildeOneBehindHttp", {"File1=http:~//a.example/"}, "http:"},
      {"TwoUrlsOnOneLine",
       {"File1=http://a.example/relay?src=http://b.example/live"},
       "http://a.example/relay?src=http://b.example/live"},
      {"TrailingBlanksKept", {"File1=http://a.example/live \t"}, "http://a.example/live \t"},
      {"BytesAsTheyStand",
       {"File1=http://a.example/" + Cp1251("радио") + "%20x"},
       "http://a.example/" + Cp1251("радио") + "%20x"},
      {"LowerCaseEntries", {"[playlist]", "numberofentries=1", "file1=http://a.example/"}, ""},
      {"NoLineWithFile", {"[playlist]", "NumberOfEntries=0", "Version=2"}, ""},
      {"EmptyPlaylist", {}, ""},
      {"LastLineWithoutTerminator",
       {"[playlist]", "File1=http://a.example/last"},
       "http://a.example/last",
       false},
      {"HtmlPageScannedLikeAPlaylist",
       {"<html>", "<a href=\"http://a.example/\">File</a>"},
       "http://a.example/\">File</a>"},
  };
}

struct LineEnd {
  std::string name;
  std::string bytes;
};

std::string Playlist(const PlaylistCase& c, const std::string& lineEnd) {
  std::string text;
  for (size_t i = 0; i < c.lines.size(); ++i) {
    text += c.lines[i];
    // With lastLineEnded false, two lines get one line end, the one between them. An empty list
    // gives an empty text either way.
    if (c.lastLineEnded || i + 1 < c.lines.size()) text += lineEnd;
  }
  return text;
}

// Content-Length counts the body's bytes after the line ends are in, so an ended line counts one
// more with \r\n than with \n. It has to be exact, because it tells the reader where the body
// stops.
std::string PlaylistResponse(const std::string& playlist) {
  return "HTTP/1.1 200 OK\r\nContent-Type: audio/x-scpls\r\nContent-Length: " +
         std::to_string(playlist.size()) + "\r\n\r\n" + playlist;
}

// The tuple's order must match the order of the generators handed to Combine: playlist first, line
// end second.
class ResolverTest : public ::testing::TestWithParam<std::tuple<PlaylistCase, LineEnd>> {};

// The directory comes first so that Temp.pls lands in it, and the whole response is built before
// the server starts, since the server is given its script when it is constructed.
TEST_P(ResolverTest, GivesTheUrlOfTheFirstLineWithFile) {
  const auto& [c, lineEnd] = GetParam();
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  const std::string playlist = Playlist(c, lineEnd.bytes);
  loopback::ScriptedServer server({loopback::Write(PlaylistResponse(playlist))});
  ASSERT_TRUE(server.Listening()) << server.Error();

  EXPECT_EQ(ResolveStreamUrl(server.Url("/sbin/tunein-station.pls?id=1")), c.stream);
  // The stored copy must equal the body byte for byte, so \r and \n have to reach the disk
  // untranslated.
  EXPECT_EQ(ReadFileBytes("Temp.pls"), playlist);
  EXPECT_EQ(server.Finish().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Playlists, ResolverTest,
                         ::testing::Combine(::testing::ValuesIn(PlaylistCases()),
                                            ::testing::Values(LineEnd{"LF", "\n"},
                                                              LineEnd{"CR", "\r"},
                                                              LineEnd{"CRLF", "\r\n"})),
                         [](const auto& testInfo) {
                           // Both names joined keep the test names unique, as in OtherScheme_CRLF.
                           return std::get<0>(testInfo.param).name + "_" +
                                  std::get<1>(testInfo.param).name;
                         });

// It holds a usable stream URL, so reading it by mistake would give that URL instead of the empty
// text.
const std::string OlderPlaylist = "[playlist]\r\nFile1=http://older.example/stream\r\n";

TEST(ResolverFailure, FailedDownloadNeitherReadsNorTouchesAnOlderPlaylist) {
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  ASSERT_TRUE(WriteFileBytes("Temp.pls", OlderPlaylist));
  loopback::ScriptedServer server(
      {loopback::Write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")});
  ASSERT_TRUE(server.Listening()) << server.Error();

  EXPECT_EQ(ResolveStreamUrl(server.Url("/sbin/tunein-station.pls?id=1")), "");
  EXPECT_EQ(ReadFileBytes("Temp.pls"), OlderPlaylist);
}

// No server is started, as there is nothing to ask for; the older playlist again shows whether the
// file was read or changed.
TEST(ResolverFailure, EmptyLinkGivesTheEmptyText) {
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  ASSERT_TRUE(WriteFileBytes("Temp.pls", OlderPlaylist));
  EXPECT_EQ(ResolveStreamUrl(""), "");
  EXPECT_EQ(ReadFileBytes("Temp.pls"), OlderPlaylist);
}

}  // namespace
