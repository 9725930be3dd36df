#include <sys/wait.h>
#include <unistd.h>

#include "tests/directory/process_ids.h"

uint32_t ThisProcessId() { return static_cast<uint32_t>(getpid()); }

uint32_t EndedProcessId() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  if (child < 0 || waitpid(child, nullptr, 0) != child) return 0;
  return static_cast<uint32_t>(child);
}
