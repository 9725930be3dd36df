/*
 * Forks children that run no other program: one exits at once and is reaped to give the id of an
 * ended process, the other sleeps until the destructor kills and reaps it.
 */
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/directory/process_ids.h"

uint32_t ThisProcessId() { return static_cast<uint32_t>(getpid()); }

uint32_t EndedProcessId() {
  pid_t child = fork();
  // _exit skips the exit handlers and stdio buffers copied from the parent.
  if (child == 0) _exit(0);
  // Until it is reaped, an ended child stays a zombie and its id still counts as a process.
  if (child < 0 || waitpid(child, nullptr, 0) != child) return 0;
  return static_cast<uint32_t>(child);
}

// Should the test die first, the child goes with it.
RunningProcess::RunningProcess() {
  pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // pause() returns after a handled signal, hence the loop.
    for (;;) pause();
  }
  if (child > 0) id_ = static_cast<uint32_t>(child);
}

RunningProcess::~RunningProcess() {
  if (id_ == 0) return;
  kill(static_cast<pid_t>(id_), SIGKILL);
  waitpid(static_cast<pid_t>(id_), nullptr, 0);
}
