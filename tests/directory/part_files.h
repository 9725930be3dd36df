#pragma once
// For the Linux tests of runs that end in the middle of a body: the part files in the working
// directory.
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// The names in the working directory that end in ".part".
inline std::vector<std::string> PartFiles() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(".")) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

// The bytes in the part files there that the process writes (their names hold its id).
inline off_t PartFileBytesOf(pid_t pid) {
  off_t bytes = 0;
  const std::string mark = "." + std::to_string(pid) + "-";
  for (const std::string& name : PartFiles()) {
    struct stat status;
    if (name.find(mark) != std::string::npos && stat(name.c_str(), &status) == 0) bytes += status.st_size;
  }
  return bytes;
}

// Until the process's part file holds at least `bytes`, or has stopped growing for a second; at
// most 10 s. True when it holds any bytes by then.
inline bool WaitForPartFile(pid_t pid, off_t bytes = 1) {
  off_t last = -1;
  auto grown = std::chrono::steady_clock::now();
  for (int i = 0; i < 500; ++i) {
    off_t now = PartFileBytesOf(pid);
    if (now >= bytes) return true;
    if (now != last) {
      last = now;
      grown = std::chrono::steady_clock::now();
    } else if (now > 0 && std::chrono::steady_clock::now() - grown > std::chrono::seconds(1)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return PartFileBytesOf(pid) > 0;
}
