// HTTPS streams from loopback servers whose certificate a test CA signed, trusted only because
// SSL_CERT_FILE names that CA, as a user may name a store of their own. Such a stream is heard;
// a server that is not trusted stays refused; and a stream whose server comes back after a drop
// with a certificate that fails verification is tried once and then given up for good, where a
// trusted one is heard again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound/sound.h"
#include "tests/audio/sound_capture.h"
#include "tests/audio/sound_fixtures.h"
#include "tests/audio/tls_stream_server.h"
#include "tests/audio/tone_analysis.h"

namespace {

// SSL_CERT_FILE as the test wants it (unset for nullptr) while this lives, then as it was.
class SslCertFile {
 public:
  explicit SslCertFile(const char* value) {
    if (const char* before = std::getenv("SSL_CERT_FILE")) previous_ = before;
    Set(value);
  }
  ~SslCertFile() { Set(previous_ ? previous_->c_str() : nullptr); }
  SslCertFile(const SslCertFile&) = delete;
  SslCertFile& operator=(const SslCertFile&) = delete;

 private:
  static void Set(const char* value) {
    if (value) {
      setenv("SSL_CERT_FILE", value, 1);
    } else {
      unsetenv("SSL_CERT_FILE");
    }
  }
  std::optional<std::string> previous_;
};

// A created stream, freed however the test ends: declared after the server and the environment
// it was made with, it goes before them, so that its thread never sees the variable change.
struct OwnedStream {
  SoundHandle handle = 0;
  ~OwnedStream() { SoundStreamFree(handle); }  // harmless when already freed
};

std::string TestCa() { return FixturePath("test-ca.pem"); }

// Creating the stream fails for the certificate's sake.
void ExpectRefused(const TlsStreamServer& server) {
  OwnedStream stream{SoundStreamCreateUrl(TlsStreamServerUrl(server).c_str(), 0, 0, nullptr, nullptr)};
  std::string reason = SoundFailureText();
  EXPECT_EQ(stream.handle, 0u);
  EXPECT_NE(reason.find("certificate"), std::string::npos) << reason;
}

TEST(Https, ACertificateThatTheNamedCaSignedIsTrustedAndHeard) {
  ASSERT_TRUE(StartCapture());
  SslCertFile trust(TestCa().c_str());
  TlsStreamServer server;
  server.seconds = 20;  // a live station: a whole file at once is read ahead at once and asked for again
  ASSERT_TRUE(StartTlsStreamServer(server)) << "the HTTPS server did not come up";
  std::vector<float> heard = CaptureStream(TlsStreamServerUrl(server), 2.5);
  ASSERT_FALSE(heard.empty()) << "the stream could not be created";
  EXPECT_NEAR(ZeroCrossingFrequency(heard), 440, 440 * 0.02);
  EXPECT_GT(SecondsOfTone(heard, 440), 2.0);
  EXPECT_EQ(TlsHandshakesBegun(server), 1);
}

TEST(Https, WithoutSslCertFileTheTestCaIsNotTrusted) {
  ASSERT_TRUE(StartCapture());
  TlsStreamServer server;
  ASSERT_TRUE(StartTlsStreamServer(server)) << "the HTTPS server did not come up";
  {
    SslCertFile unset(nullptr);
    ExpectRefused(server);
  }
  {
    SslCertFile empty("");  // the same as unset: the system's store
    ExpectRefused(server);
  }
}

TEST(Https, AnUntrustedCertificateIsStillRefusedWithSslCertFileSet) {
  ASSERT_TRUE(StartCapture());
  SslCertFile trust(TestCa().c_str());
  TlsStreamServer server;
  server.certificate = "untrusted";
  ASSERT_TRUE(StartTlsStreamServer(server)) << "the HTTPS server did not come up";
  ExpectRefused(server);
}

// A live station over HTTPS, trusted through the test CA, that has played for a while.
class HttpsReconnect : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartCapture());
    server.seconds = 20;
    server.burstSeconds = 1;  // so that the buffer runs dry soon after a drop
    ASSERT_TRUE(StartTlsStreamServer(server)) << "the HTTPS server did not come up";
    stream.handle = SoundStreamCreateUrl(TlsStreamServerUrl(server).c_str(), 0, 0, nullptr, nullptr);
    ASSERT_NE(stream.handle, 0u) << SoundFailureText();
    SoundChannelPlay(stream.handle, false);
    size_t start = CapturedFrames();
    size_t playing = PlayFor(1.5);
    ASSERT_GT(SecondsOfTone(CapturedSamples(start, playing), 440), 1.0) << "it played before the drop";
    ASSERT_EQ(TlsHandshakesBegun(server), 1);
  }

  // The station stops and comes back at once on the same port, with this certificate.
  void RestartWith(const char* certificate) {
    StopTlsStreamServer(server);
    server.certificate = certificate;
    ASSERT_TRUE(StartTlsStreamServer(server)) << "port " << server.port << " taken meanwhile";
  }

  SslCertFile trust{TestCa().c_str()};
  TlsStreamServer server;
  OwnedStream stream;
};

TEST_F(HttpsReconnect, AServerThatComesBackUntrustedIsTriedOnceAndThenLeftAlone) {
  ASSERT_NO_FATAL_FAILURE(RestartWith("untrusted"));
  // Tries that went on would come 1 s, 3 s and 7 s after the drop.
  PlayFor(8.0);
  EXPECT_EQ(TlsHandshakesBegun(server), 2) << "one try after the drop, none after its refusal";

  // Trustworthy again: the stream has given up and does not come back by itself.
  ASSERT_NO_FATAL_FAILURE(RestartWith("trusted"));
  size_t back = CapturedFrames();
  size_t end = PlayFor(3.0);
  EXPECT_EQ(TlsHandshakesBegun(server), 2) << "no try once refused";
  EXPECT_EQ(Peak(CapturedSamples(back, end)), 0.0) << "the channel is silent";

  auto freeing = std::chrono::steady_clock::now();
  EXPECT_TRUE(SoundStreamFree(stream.handle));
  EXPECT_LT(std::chrono::steady_clock::now() - freeing, std::chrono::milliseconds(250)) << "free returns at once";
}

TEST_F(HttpsReconnect, AServerThatComesBackTrustedIsHeardAgain) {
  ASSERT_NO_FATAL_FAILURE(RestartWith("trusted"));
  size_t restarted = CapturedFrames();
  size_t end = PlayFor(5.0);
  EXPECT_EQ(TlsHandshakesBegun(server), 2) << "one try after the drop, and it held";
  EXPECT_GT(SecondsOfTone(CapturedSamples(restarted, end), 440), 2.0) << "the tone came back";
  EXPECT_GT(SecondsOfTone(CapturedSamples(end - FramesFor(0.5), end), 440), 0.45) << "and stayed";
}

}  // namespace
