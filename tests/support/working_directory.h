#pragma once
// A fresh directory of the test's own as the working directory, for code that reads and writes
// fixed file names there (the scratch files, the genre file). When the object goes, the earlier
// working directory comes back and the directory is removed with everything in it. One at a
// time per process: the working directory belongs to the whole process.
#include <string>

class TemporaryWorkingDirectory {
 public:
  TemporaryWorkingDirectory();
  ~TemporaryWorkingDirectory();
  TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
  TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;

  // False when it could not be made or entered; Error() then says why.
  bool Ready() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
  std::string error_;
};
