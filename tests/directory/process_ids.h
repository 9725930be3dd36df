#pragma once
// Process ids for the tests of the scratch files' names: this process's own, one of a process
// that runs, and one of a process that has ended.
#include <cstdint>

uint32_t ThisProcessId();

// The id of a process that this one started and that has ended by now; 0 when none could be
// started.
uint32_t EndedProcessId();

// A process that does nothing while the object lives, and is ended with it; Id() is 0 when none
// could be started.
class RunningProcess {
 public:
  RunningProcess();
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;
  uint32_t Id() const { return id_; }

 private:
  uint32_t id_ = 0;
  intptr_t handle_ = 0;  // the system's own, where it has one
};
