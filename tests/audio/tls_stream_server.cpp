/*
 * Runs a Python HTTPS server as a child process and counts the handshakes noted in its log. A
 * start first ends a child still running, settles the port and log name if they are unset, then
 * launches the script and waits for the port to accept. Port and log name stay in the struct, so a
 * stop followed by a start reuses both.
 */
#include "tests/audio/tls_stream_server.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "tests/audio/sound_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_port.h"

namespace {

constexpr int StartLimitMs = 10000;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

TlsStreamServer::~TlsStreamServer() {
  StopTlsStreamServer(*this);
  if (!log.empty()) unlink(log.c_str());
}

bool StartTlsStreamServer(TlsStreamServer& server) {
  StopTlsStreamServer(server);
  if (server.port == 0) server.port = FreeLoopbackPort();
  if (server.port == 0) return false;
  // Entered only while no name is set, so a restart does not empty the log and lose the notes
  // already counted.
  if (server.log.empty()) {
    const char* directory = std::getenv("TMPDIR");
    server.log = std::string(directory ? directory : "/tmp") + "/tls-stream-server-" + std::to_string(getpid()) +
                 "-" + std::to_string(server.port) + ".log";
    std::ofstream(server.log).close();  // empty, should an earlier run have left one
  }
  std::vector<std::string> argv = {"python3", std::string(SOURCE_DIR) + "/tls_stream_server.py",
                                   std::to_string(server.port), FixturePath(server.certificate + ".pem"),
                                   FixturePath(server.certificate + ".key"), FixturePath(server.fixture),
                                   server.contentType, "--log", server.log};
  // When seconds is 0 neither option is passed, so burstSeconds then has no effect.
  if (server.seconds > 0) {
    argv.insert(argv.end(), {"--seconds", Number(server.seconds), "--burst", Number(server.burstSeconds)});
  }
  server.pid = StartProgram(argv);
  if (server.pid <= 0) return false;
  if (WaitUntilAccepting(server.port, StartLimitMs)) return true;
  // The child did start but did not accept in time; stopping it here keeps it from outliving the
  // failed start.
  StopTlsStreamServer(server);
  return false;
}

void StopTlsStreamServer(TlsStreamServer& server) {
  if (server.pid <= 0) return;
  StopProgram(server.pid);
  // Marks it as stopped, so a second stop, or the destructor after one, returns at once.
  server.pid = -1;
}

int TlsHandshakesBegun(const TlsStreamServer& server) {
  std::ifstream notes(server.log);
  int handshakes = 0;
  for (std::string line; std::getline(notes, line);) {
    if (line.starts_with("handshake")) ++handshakes;
  }
  return handshakes;
}

std::string TlsStreamServerUrl(const TlsStreamServer& server) {
  return "https://127.0.0.1:" + std::to_string(server.port) + "/";
}
