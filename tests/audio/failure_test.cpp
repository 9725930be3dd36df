// Streams that cannot be played give 0, promptly and without harm; nothing but the network is
// ever opened; handles that name no stream are ignored.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

#include "audio/sound/sound.h"
#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/audio/tone_analysis.h"
#include "tests/audio/tls_stream_server.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_port.h"
#include "tests/support/scripted_server.h"

namespace {

using loopback::HoldOpen;
using loopback::ScriptedServer;
using loopback::Write;

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Each draw is cut
// down to one byte.
std::string RandomBytes(size_t count) {
  std::mt19937 generator(20240611);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

// The length is taken from the body, so an empty body is announced as 0 and the client need not
// wait for the connection to close to know where it ends.
std::string Response(const std::string& contentType, const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// A playlist over HTTP whose segments are the fixture's segments on the local disk.
std::string PlaylistOfLocalSegments() {
  // The header and the end tag make this a finished playlist of seven segments, so a refusal
  // cannot come from waiting for a live list to grow.
  std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
  for (int segment = 0; segment <= 6; ++segment) {
    playlist += "#EXTINF:2.0,\nfile://" + FixturePath("hls/segment" + std::to_string(segment) + ".ts") + "\n";
  }
  return playlist + "#EXT-X-ENDLIST\n";
}

// Threads and open file descriptors of this process, as the kernel counts them.
struct ProcessResources {
  size_t threads = 0;
  size_t openFiles = 0;
};

// Opening the directory takes a descriptor of its own, so the count for /proc/self/fd includes it.
// It is there in both the earlier and the later count and cancels out when they are compared.
size_t DirectoryEntries(const char* path) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path)) ++count;
  return count;
}

ProcessResources CountProcessResources() {
  return {DirectoryEntries("/proc/self/task"), DirectoryEntries("/proc/self/fd")};
}

// Script and URL are functions because both tests below run every row: each run builds its own
// steps and address, and a port that must be free is picked just before it is used.
struct FailureCase {
  const char* name;
  std::function<std::vector<loopback::Step>()> script;  // null: no server
  // Gets the server's address for "/", or an empty string when the case has no server.
  std::function<std::string(const std::string& serverUrl)> url;
};

// The garbage rows send the same bytes under three types, so a type that names a demuxer is tried
// as well as one that names none. FileUrl and BarePath use the fixture name that the freed-handle
// test plays over HTTP, so what is refused is the way to it, not the audio. In
// HlsWithLocalSegments the playlist itself comes over HTTP; only the addresses inside it point to
// the disk, so checking the first URL alone would not be enough.
const FailureCase FailureCases[] = {
    {"RefusedPort", nullptr,
     [](const std::string&) { return "http://127.0.0.1:" + std::to_string(FreeLoopbackPort()) + "/"; }},
    {"UnknownHost", nullptr, [](const std::string&) { return std::string("http://no-such-station.invalid/live"); }},
    {"AcceptsAndNeverAnswers", [] { return std::vector{HoldOpen(30000)}; },
     [](const std::string& server) { return server; }},
    {"AnswersAndNeverSends", [] { return std::vector{Write("HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n"), HoldOpen(30000)}; },
     [](const std::string& server) { return server; }},
    {"GarbageBytes", [] { return std::vector{Write(Response("application/octet-stream", RandomBytes(65536)))}; },
     [](const std::string& server) { return server; }},
    {"GarbageCalledMp3", [] { return std::vector{Write(Response("audio/mpeg", RandomBytes(65536)))}; },
     [](const std::string& server) { return server; }},
    {"GarbageCalledOgg", [] { return std::vector{Write(Response("application/ogg", RandomBytes(65536)))}; },
     [](const std::string& server) { return server; }},
    {"HtmlPage",
     [] { return std::vector{Write(Response("text/html", "<html><head><title>Radio</title></head><body>"
                                                         "<p>Listen live!</p></body></html>\n"))}; },
     [](const std::string& server) { return server; }},
    {"EmptyBody", [] { return std::vector{Write(Response("audio/mpeg", ""))}; },
     [](const std::string& server) { return server; }},
    {"NotFound", [] { return std::vector{Write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")}; },
     [](const std::string& server) { return server; }},
    {"FileUrl", nullptr, [](const std::string&) { return "file:" + FixturePath("tone_440.mp3"); }},
    {"BarePath", nullptr, [](const std::string&) { return FixturePath("tone_440.mp3"); }},
    {"UdpUrl", nullptr, [](const std::string&) { return std::string("udp://127.0.0.1:5004"); }},
    {"HlsWithLocalSegments",
     [] { return std::vector{Write(Response("application/vnd.apple.mpegurl", PlaylistOfLocalSegments()))}; },
     [](const std::string& server) { return server + "index.m3u8"; }},
    {"EmptyUrl", nullptr, [](const std::string&) { return std::string(); }},
};

class CreateFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(CreateFailure, GivesZeroWithinTheTimeOut) {
  ASSERT_TRUE(StartCapture());
  const FailureCase& failure = GetParam();
  // Lives until the test ends, so taking the server down cannot be what ends the create call.
  std::unique_ptr<ScriptedServer> server;
  if (failure.script) {
    server = std::make_unique<ScriptedServer>(failure.script());
    ASSERT_TRUE(server->Listening()) << server->Error();
  }
  // Built only once the server listens, since its address is asked for here.
  std::string url = failure.url(server ? server->Url("/") : "");
  auto before = std::chrono::steady_clock::now();
  SoundHandle stream = SoundStreamCreateUrl(url.c_str(), 0, 0, nullptr, nullptr);
  auto took = std::chrono::steady_clock::now() - before;
  EXPECT_EQ(stream, 0u) << url;
  EXPECT_STRNE(SoundFailureText(), "") << "a reason for the diagnostic command";
  // The time-out is 10 s; a little more for a loaded machine, far less than forever.
  EXPECT_LT(took, std::chrono::seconds(15));
}

// What a failed create leaves behind: no thread, no open socket or file, nothing that sounds.
// Counted before the server starts and after it has stopped, so only our side remains.
TEST_P(CreateFailure, LeavesNothingBehind) {
  // Capture starts before the first count, so whatever it opens is in both counts and is not taken
  // for a leak.
  ASSERT_TRUE(StartCapture());
  const FailureCase& failure = GetParam();
  ProcessResources before = CountProcessResources();
  std::unique_ptr<ScriptedServer> server;
  if (failure.script) {
    server = std::make_unique<ScriptedServer>(failure.script());
    ASSERT_TRUE(server->Listening()) << server->Error();
  }
  std::string url = failure.url(server ? server->Url("/") : "");
  ASSERT_EQ(SoundStreamCreateUrl(url.c_str(), 0, 0, nullptr, nullptr), 0u) << url;
  server.reset();
  ProcessResources after = CountProcessResources();
  // Equality leaves no slack: a thread still winding down when it is counted fails the case, so a
  // failed create must have finished its cleaning up by then.
  EXPECT_EQ(after.threads, before.threads) << url;
  EXPECT_EQ(after.openFiles, before.openFiles) << url;
  // The output must be digital silence; a single sample other than zero in the stretch heard
  // fails.
  EXPECT_EQ(Peak(HearFor(0.2, 0.05)), 0.0) << url;
}

// The row's name becomes the end of the test's name, as in
// Streams/CreateFailure.LeavesNothingBehind/NotFound, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, CreateFailure, testing::ValuesIn(FailureCases),
                         [](const auto& testCase) { return testCase.param.name; });

// A null pointer has no place in the table, whose URLs are strings. The table's tests run under
// Streams/CreateFailure, so this plain test can share the suite name without a clash.
TEST(CreateFailure, NullUrlGivesZero) {
  ASSERT_TRUE(StartCapture());
  EXPECT_EQ(SoundStreamCreateUrl(nullptr, 0, 0, nullptr, nullptr), 0u);
}

// Tells a refused certificate from a broken server in three steps: curl, with verification off,
// must get its answer; create must then give 0; and the failure text must speak of the
// certificate.
TEST(Https, AnUntrustedCertificateIsRefused) {
  ASSERT_TRUE(StartCapture());
  TlsStreamServer server;
  server.certificate = "untrusted";
  ASSERT_TRUE(StartTlsStreamServer(server)) << "the HTTPS server did not come up";
  std::string url = TlsStreamServerUrl(server);
  // The server itself works: a client that does not verify gets the stream.
  ProgramResult unverified = RunProgram({"curl", "-sk", "--max-time", "5", "-o", "/dev/null", "-w", "%{http_code}", url});
  // The body is thrown away and only the status is printed, so the output is exactly "200", even
  // when the time limit cuts an endless stream short. That is why the output is compared and not
  // the exit code.
  EXPECT_EQ(unverified.output, "200") << "curl reached the HTTPS server";
  SoundHandle stream = SoundStreamCreateUrl(url.c_str(), 0, 0, nullptr, nullptr);
  // Copied before the server is stopped, so the text compared is the one create left.
  std::string reason = SoundFailureText();
  StopTlsStreamServer(server);
  EXPECT_EQ(stream, 0u);
  // Without this, a time-out or a refused connection would pass as well, since those also give 0.
  EXPECT_NE(reason.find("certificate"), std::string::npos) << reason;
}

TEST(Handles, ZeroAndUnknownHandlesAreIgnored) {
  ASSERT_TRUE(StartCapture());
  // Zero is what a failed create returns; the others are small numbers and the one with all 32
  // bits set, none of them given out by this test.
  for (SoundHandle handle : {0u, 1u, 77u, 0xffffffffu}) {
    EXPECT_FALSE(SoundChannelPlay(handle, false)) << handle;
    EXPECT_FALSE(SoundChannelPlay(handle, true)) << handle;
    EXPECT_FALSE(SoundChannelSetAttribute(handle, SoundAttribVolume, 0.5f)) << handle;
    EXPECT_FALSE(SoundStreamFree(handle)) << handle;
  }
}

// Follows one handle through play, free and use after free, then creates a second stream from the
// same URL at once, when a table that reused its slots would be likeliest to give the old number
// again.
TEST(Handles, AFreedHandleIsIgnoredAndNeverHandedOutAgain) {
  ASSERT_TRUE(StartCapture());
  StreamServer server;
  server.routes = {LiveRoute("tone_440.mp3", "audio/mpeg", 20)};
  ASSERT_TRUE(StartStreamServer(server));
  std::string url = StreamServerUrl(server, "/tone_440.mp3");
  SoundHandle first = SoundStreamCreateUrl(url.c_str(), 0, 0, nullptr, nullptr);
  ASSERT_NE(first, 0u) << SoundFailureText();
  EXPECT_TRUE(SoundChannelPlay(first, false));
  EXPECT_TRUE(SoundChannelPlay(first, false)) << "playing again is harmless";
  EXPECT_TRUE(SoundStreamFree(first));
  EXPECT_FALSE(SoundChannelPlay(first, false));
  EXPECT_FALSE(SoundChannelSetAttribute(first, SoundAttribVolume, 1.0f));
  EXPECT_FALSE(SoundStreamFree(first));
  SoundHandle second = SoundStreamCreateUrl(url.c_str(), 0, 0, nullptr, nullptr);
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
  // Tried while the second stream is alive: the old handle must be refused, and the free on the
  // next line shows that the second stream was not taken away by it.
  EXPECT_FALSE(SoundStreamFree(first)) << "the old handle does not reach the new stream";
  EXPECT_TRUE(SoundStreamFree(second));
  StopStreamServer(server);
}

}  // namespace
