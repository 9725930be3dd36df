#pragma once
// tls_stream_server.py, the loopback HTTPS server, run from a test as a program of its own: it
// serves a fixture with one of the fixtures' certificates, is ended by its PID and can be started
// again on the same port, as a restarted station is, with the same or another certificate. It
// notes every TLS handshake a client begins, so that a test can count the engine's tries.
#include <sys/types.h>

#include <cstdint>
#include <string>

struct TlsStreamServer {
  std::string certificate = "trusted";   // <name>.pem and <name>.key among the fixtures
  std::string fixture = "tone_440.mp3";  // served at every path
  std::string contentType = "audio/mpeg";
  double seconds = 0;        // the fixture's audio, served at real-time pace after the burst; 0: at once
  double burstSeconds = 3;   // sent at connect when paced
  uint16_t port = 0;         // chosen at the first start, kept for restarts
  pid_t pid = -1;            // while it runs
  std::string log;           // its handshake notes, one line each, kept across restarts

  TlsStreamServer() = default;
  TlsStreamServer(const TlsStreamServer&) = delete;
  TlsStreamServer& operator=(const TlsStreamServer&) = delete;
  ~TlsStreamServer();        // ends it, whatever the test did, and removes its log
};

// Starts it on server.port (a free port at the first start) and waits until it accepts, at most
// 10 s. False when it did not come up.
bool StartTlsStreamServer(TlsStreamServer& server);

// Ends it by its PID. The port and the log stay, for a restart.
void StopTlsStreamServer(TlsStreamServer& server);

// TLS handshakes that clients have begun with it since its first start, trusted or not.
int TlsHandshakesBegun(const TlsStreamServer& server);

// "https://127.0.0.1:<port>/".
std::string TlsStreamServerUrl(const TlsStreamServer& server);
