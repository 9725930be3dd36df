#include "tests/support/working_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

TemporaryWorkingDirectory::TemporaryWorkingDirectory() {
  std::error_code failure;
  previous_ = std::filesystem::current_path(failure).string();
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/efirator-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "mkdtemp " + pattern + ": " + std::strerror(errno);
    return;
  }
  path_ = pattern;
  if (chdir(path_.c_str()) != 0) error_ = "chdir " + path_ + ": " + std::strerror(errno);
}

TemporaryWorkingDirectory::~TemporaryWorkingDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::current_path(previous_.empty() ? "/" : previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}
