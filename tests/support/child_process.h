#pragma once
// Other programs run from a test: a command run to its end, or a server started in the
// background and ended again by its PID.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct ProgramResult {
  int exitStatus = -1;  // -1 when it could not be started, was killed, or overran its limit
  std::string output;   // its standard output; standard error goes where the test's goes
};

// Runs argv (argv[0] looked up in PATH) to its end, at most limitMs; then it is killed.
ProgramResult RunProgram(const std::vector<std::string>& argv, int limitMs = 30000);

// Starts argv in the background with its output thrown away. The PID, or -1.
pid_t StartProgram(const std::vector<std::string>& argv);

// Ends a program that StartProgram started: SIGTERM, SIGKILL if it has not gone within a second,
// and reaps it.
void StopProgram(pid_t pid);

// The wait status of a program this process started, once it has ended, at most limitMs from now;
// -1 when it still ran then, and then it has been killed and reaped.
int WaitStatusWithin(pid_t pid, int limitMs);

// Runs work in a forked copy of this process, for code that may hang or must be measured alone;
// at most limitMs, then the copy is killed. What work returned (0 to 255), or -1 when the copy
// was killed, crashed or overran.
int RunForked(const std::function<int()>& work, int limitMs);
