/*
 * Runs a pulseaudio daemon as a child process, with its socket, cookie and recording in one
 * temporary folder, and polls it with pactl until it answers. A constructor step that fails sets
 * error_ and returns early, leaving later members at their defaults. Queries and recording are
 * child processes too, started through Client, while stalling is a signal to daemon_.
 */
#include "tests/audio/private_pulse.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/set_environment.h"

namespace {

constexpr const char* SinkName = "test";

// A client writes the cookie it would send where PULSE_COOKIE says, or else into the home folder.
std::vector<std::string> Client(const std::string& cookie, std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"env", "PULSE_COOKIE=" + cookie});
  return argv;
}

}  // namespace

PrivatePulse::PrivatePulse() {
  char pattern[] = "/tmp/private-pulse-XXXXXX";
  if (!mkdtemp(pattern)) {
    error_ = "cannot make a folder for the server";
    return;
  }
  folder_ = pattern;
  std::string runtime = folder_ + "/runtime";
  mkdir(runtime.c_str(), 0700);
  server_ = "unix:" + folder_ + "/native";
  cookie_ = folder_ + "/cookie";
  recording_ = folder_ + "/sink.raw";
  // A test killed half-way leaves its server behind, which then ends once no client is left.
  daemon_ = StartProgram({"env", "HOME=" + folder_, "XDG_RUNTIME_DIR=" + runtime, "PULSE_RUNTIME_PATH=" + runtime,
                          "PULSE_STATE_PATH=" + folder_ + "/state", "pulseaudio", "--daemonize=no",
                          "--exit-idle-time=20", "-n", "--disallow-exit", "--use-pid-file=no",
                          "-L", std::string("module-null-sink rate=44100 channels=2 sink_name=") + SinkName,
                          "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + folder_ + "/native"});
  if (daemon_ < 0) {
    error_ = "cannot start pulseaudio";
    return;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The deadline is checked only after a failed try, so an answer to a try begun before it still
  // counts.
  while (RunProgram(Client(cookie_, {"pactl", "-s", server_, "info"}), 5000).exitStatus != 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      error_ = "pulseaudio did not answer within 10 s";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

PrivatePulse::~PrivatePulse() {
  // A process held by SIGSTOP acts on SIGTERM only once continued, so a stalled server is woken
  // first. The folder goes last, after the processes that write into it.
  Resume();
  StopProgram(recorder_);
  StopProgram(daemon_);
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

int PrivatePulse::PlaybackStreams() const {
  ProgramResult listed = RunProgram(Client(cookie_, {"pactl", "-s", server_, "list", "short", "sink-inputs"}), 5000);
  if (listed.exitStatus != 0) return -1;
  int lines = 0;
  for (char c : listed.output) lines += c == '\n';
  return lines;
}

void PrivatePulse::ServeThisProcess() const {
  // SDL reads this variable when its audio starts, so the call has to come before that.
  SetEnvironment("SDL_AUDIODRIVER", "pulseaudio");
  SetEnvironment("PULSE_SERVER", server_.c_str());
  SetEnvironment("PULSE_COOKIE", cookie_.c_str());
}

void PrivatePulse::Stall() {
  // A failed start leaves daemon_ negative, and kill with -1 would signal every process this user
  // may signal.
  if (daemon_ > 0) kill(daemon_, SIGSTOP);
}

void PrivatePulse::Resume() {
  if (daemon_ > 0) kill(daemon_, SIGCONT);
}

bool PrivatePulse::StartRecording() {
  // PulseAudio offers what a sink plays as a source with .monitor added to the sink's name, here
  // test.monitor.
  recorder_ = StartProgram(Client(cookie_, {"parec", "-s", server_, std::string("--device=") + SinkName + ".monitor",
                                            "--format=s16le", "--rate=44100", "--channels=1", "--raw",
                                            "--latency-msec=20", recording_}));
  return recorder_ > 0;
}
