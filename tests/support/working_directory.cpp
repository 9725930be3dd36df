/*
 * Makes a randomly named directory under the system's temporary one and enters it; the destructor
 * goes back and deletes it. A filled path_ means there is a directory to remove, even if entering
 * it failed.
 */
#include "tests/support/working_directory.h"

#include <filesystem>
#include <random>

// std::filesystem rather than mkdtemp and chdir: the same source serves the Windows build.
TemporaryWorkingDirectory::TemporaryWorkingDirectory() {
  namespace fs = std::filesystem;
  std::error_code failure;
  previous_ = fs::current_path(failure).string();
  const fs::path base = fs::temp_directory_path(failure);  // TMPDIR on POSIX, TEMP on Windows
  if (failure) {
    error_ = "no temporary directory: " + failure.message();
    return;
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    fs::path candidate = base / ("efirator-test-" + std::to_string(random()));
    // An existing name gives false without an error, so the loop tries another; a real error ends
    // it.
    if (fs::create_directory(candidate, failure)) path_ = candidate.string();
    if (failure) break;
  }
  if (path_.empty()) {
    error_ = "making a directory in " + base.string() + ": " + (failure ? failure.message() : "every name taken");
    return;
  }
  fs::current_path(path_, failure);
  if (failure) error_ = "entering " + path_ + ": " + failure.message();
}

TemporaryWorkingDirectory::~TemporaryWorkingDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Left before removal, as Windows does not delete a current directory. The root stands in when
  // the earlier directory could not be read.
  std::filesystem::current_path(previous_.empty() ? std::filesystem::path("/") : std::filesystem::path(previous_), ignored);
  std::filesystem::remove_all(path_, ignored);
}
