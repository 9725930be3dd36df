/*
 * Reads and resets the process's memory figures through Linux's /proc files.
 */
#include "tests/support/peak_memory.h"

#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status that counts kilobytes, in bytes.
uint64_t StatusBytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string field;
  // Words are split at white space, so name must include the colon: "VmRSS: 2048 kB" gives
  // 2097152.
  while (status >> field) {
    if (field == name) {
      uint64_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return 0;
}

}  // namespace

bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  // Sends the write to the kernel now, so its failure shows in the returned state.
  clear.flush();
  return static_cast<bool>(clear);
}

uint64_t PeakResident() { return StatusBytes("VmHWM:"); }

uint64_t Resident() { return StatusBytes("VmRSS:"); }
