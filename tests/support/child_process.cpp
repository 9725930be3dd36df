/*
 * Runs other programs, or a forked copy of the test, under a time limit. Spawn starts a program
 * with its output going to a pipe or to /dev/null, and ReapBy polls for its end and kills it at
 * the deadline. A PID must not be used once it is reaped, because the system may give the number
 * to another process.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::vector<std::string>& argv, int outputFd) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outputFd >= 0) {
    // The pipe's own descriptors close on exec; dup2 makes a copy without that flag, so the
    // program holds the pipe only as its standard output.
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the program to end until deadline, and kills it then. Its exit status, or -1 when it
// was killed or ended by a signal.
int ReapBy(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (ended < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, int limitMs) {
  ProgramResult result;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  pid_t pid = Spawn(argv, pipeFds[1]);
  // Without this the test itself would hold the pipe open for writing, and read would never report
  // the end of the output.
  close(pipeFds[1]);
  if (pid < 0) {
    close(pipeFds[0]);
    return result;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  pollfd watch{pipeFds[0], POLLIN, 0};
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
    char piece[4096];
    ssize_t got = read(pipeFds[0], piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(piece, static_cast<size_t>(got));
  }
  close(pipeFds[0]);
  // One deadline covers both stages: with a limit of 30000 ms and output that ends after 10000,
  // the program has 20000 left to exit.
  result.exitStatus = ReapBy(pid, deadline);
  return result;
}

pid_t StartProgram(const std::vector<std::string>& argv) { return Spawn(argv, -1); }

void StopProgram(pid_t pid) {
  // kill takes 0 and negative numbers as process groups, and -1 as every process it may signal, so
  // the -1 of a failed start must not reach it.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  ReapBy(pid, Clock::now() + std::chrono::seconds(1));
}

int WaitStatusWithin(pid_t pid, int limitMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int RunForked(const std::function<int()>& work, int limitMs) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  // _exit skips the exit handlers and the unwritten stdio buffers copied from the parent. The mask
  // keeps the low byte, so 256 comes back as 0.
  if (pid == 0) _exit(work() & 0xFF);
  return ReapBy(pid, Clock::now() + std::chrono::milliseconds(limitMs));
}
