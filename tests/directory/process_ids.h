#pragma once
// Process ids for the tests of the scratch files' names: one that runs and one that has ended.
#include <cstdint>

uint32_t ThisProcessId();

// The id of a process that this one started and that has ended by now; 0 when none could be
// started.
uint32_t EndedProcessId();
