#pragma once
// Starting a thread of the library's own: the system may have none to give, which is a failure
// to report, never an exception across our calls; and a thread is never started over one that
// still runs.
#include <system_error>
#include <thread>
#include <utility>

// Starts run on thread; false when the system has no thread to give or thread still holds one.
template <typename Run>
bool StartThread(std::thread& thread, Run run) {
  if (thread.joinable()) return false;
  try {
    thread = std::thread(std::move(run));
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}
