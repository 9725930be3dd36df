#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "shell/cp1251.h"
#include "shell/file_port.h"

namespace {

// Tries this many scratch names before giving up; only leftovers of earlier crashed runs with
// the same process id stand in the way, so a few are plenty.
constexpr int ScratchNameTries = 100;

int Descriptor(FileHandle file) { return static_cast<int>(file); }

// Linux has no share modes; a read lease cannot be taken while anyone holds the file open for
// writing, which is the same test. It is released at once, so it never interferes with later
// writers. A file we do not own cannot be leased at all (EACCES), and then counts as not held.
bool HeldOpenForWriting(int fd) {
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;
}

std::string ScratchName(const std::string& path, int attempt) {
  return path + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".part";
}

// A regular file we may not write stays, as it did when it was overwritten in place and as
// Windows refuses to replace a read-only file; rename alone would ignore its mode.
bool ReadOnlyFileAt(const std::string& utf8Path) {
  struct stat status;
  return lstat(utf8Path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(utf8Path.c_str(), W_OK) != 0;
}

}  // namespace

FileHandle OpenFileForReading(const std::string& path) {
  // O_NONBLOCK so that a FIFO cannot hold up the open; the type is checked before any read.
  int fd = open(Utf8FromCp1251(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return NoFile;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || HeldOpenForWriting(fd)) {
    close(fd);
    return NoFile;
  }
  return fd;
}

size_t ReadFromFile(FileHandle file, void* buffer, size_t size) {
  ssize_t got;
  do {
    got = read(Descriptor(file), buffer, size);
  } while (got < 0 && errno == EINTR);
  return got > 0 ? static_cast<size_t>(got) : 0;
}

bool SeekFile(FileHandle file, uint64_t offset) {
  return lseek(Descriptor(file), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

uint64_t FileSize(FileHandle file) {
  struct stat status;
  if (fstat(Descriptor(file), &status) != 0) return 0;
  return static_cast<uint64_t>(status.st_size);
}

void CloseFile(FileHandle file) {
  if (file != NoFile) close(Descriptor(file));
}

bool CreateScratchFile(ScratchFile& scratch, const std::string& path) {
  scratch = ScratchFile{};
  for (int attempt = 0; attempt < ScratchNameTries; ++attempt) {
    std::string name = ScratchName(path, attempt);
    // O_EXCL refuses any name that exists, a dangling symlink included.
    int fd = open(Utf8FromCp1251(name).c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      scratch = {fd, name, path};
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool WriteToScratchFile(ScratchFile& scratch, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(Descriptor(scratch.handle), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool ReplaceWithScratchFile(ScratchFile& scratch) {
  CloseFile(scratch.handle);
  scratch.handle = NoFile;
  std::string scratchPath = Utf8FromCp1251(scratch.scratchPath);
  std::string targetPath = Utf8FromCp1251(scratch.targetPath);
  // rename replaces the directory entry itself; it never follows a symlink at the new name.
  if (!ReadOnlyFileAt(targetPath) && rename(scratchPath.c_str(), targetPath.c_str()) == 0) {
    return true;
  }
  unlink(scratchPath.c_str());
  return false;
}
