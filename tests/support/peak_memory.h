#pragma once
// The process's peak resident memory, for tests that bound what a step may hold at once.
#include <cstdint>

// From here on the peak counts from the resident memory of now (through /proc/self/clear_refs).
// False when it cannot be reset.
bool ResetPeakResident();

// The peak resident memory since the last reset or the start (VmHWM), in bytes; 0 when it
// cannot be read.
uint64_t PeakResident();

// The resident memory now (VmRSS), in bytes; 0 when it cannot be read.
uint64_t Resident();
