#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "shell/file_port.h"
#include "shell/scratch_name.h"

namespace {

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

// A regular file we may not write stays, as it did when it was overwritten in place and as
// Windows refuses to replace a read-only file; rename alone would ignore its mode.
bool ReadOnlyFileAt(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), W_OK) != 0;
}

// Whether the process whose id a scratch file's name holds may still be writing it. This
// process's own id is an earlier process's that had the same id: one scratch file is written at a
// time, and the leftovers are looked for before it is made. An id that no process of this
// system can have counts as running: it was never one of ours, and kill() would take it for a
// process group.
bool WriterRuns(uint32_t processId) {
  if (processId == static_cast<uint32_t>(getpid())) return false;
  if (processId > static_cast<uint32_t>(INT_MAX)) return true;
  return kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

// The scratch file being written, for the handlers of the end signals, which may neither
// allocate nor lock: its name in a buffer of our own, and who may touch the buffer. Only the
// thread that holds the name (Filling, Guarded) writes the buffer; a handler that takes it
// (Ending) reads it and ends the process.
enum GuardState : int { Unguarded, Filling, Guarded, Ending };
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> guardState{Unguarded};
char guardedName[PATH_MAX];

// Given to the handlers before the file is created, so that there is no moment in which it
// exists unknown to them; a name that is still free then, or one that an earlier process of the
// same id left, is all that a handler can remove. False when another scratch file holds the
// place, or the name is too long for the system anyway.
bool GuardName(const std::string& name) {
  int expected = Unguarded;
  if (name.size() >= sizeof guardedName || !guardState.compare_exchange_strong(expected, Filling)) return false;
  std::memcpy(guardedName, name.c_str(), name.size() + 1);
  guardState.store(Guarded);
  return true;
}

// Taken back once the name is gone or in its place. A handler that has it is ending the
// process: nothing may go on meanwhile.
void ReleaseName(ScratchFile& scratch) {
  if (!scratch.removedOnEnd) return;
  scratch.removedOnEnd = false;
  int expected = Guarded;
  if (!guardState.compare_exchange_strong(expected, Unguarded)) {
    for (;;) pause();
  }
}

void RemoveGuardedFileAndEnd(int number) {
  int expected = Guarded;
  if (guardState.compare_exchange_strong(expected, Ending)) {
    unlink(guardedName);
  } else if (expected == Ending) {
    for (;;) pause();  // the handler on another thread removes it and ends the process
  }
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(number, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
}

constexpr int EndSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

FileHandle OpenFileForReading(const std::string& path) {
  // O_NONBLOCK so that a FIFO cannot hold up the open; the type is checked before any read.
  int fd = open(SystemStringFromCp1251(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

bool CreateScratchFile(ScratchFile& scratch, const SystemString& path) {
  scratch = ScratchFile{};
  for (int attempt = 0; attempt < ScratchNameTries; ++attempt) {
    scratch.scratchPath = ScratchName(path, static_cast<uint32_t>(getpid()), attempt);
    scratch.removedOnEnd = GuardName(scratch.scratchPath);
    // O_EXCL refuses any name that exists, a dangling symlink included.
    int fd = open(scratch.scratchPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                  0666);
    if (fd >= 0) {
      scratch.handle = fd;
      scratch.targetPath = path;
      return true;
    }
    int error = errno;
    ReleaseName(scratch);
    if (error != EEXIST) break;
  }
  scratch = ScratchFile{};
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
  // Some file systems report a lost write only here. Linux has closed the file even when the
  // close was interrupted.
  bool closed = close(Descriptor(scratch.handle)) == 0 || errno == EINTR;
  scratch.handle = NoFile;
  // rename replaces the directory entry itself; it never follows a symlink at the new name.
  bool replaced = closed && !ReadOnlyFileAt(scratch.targetPath) &&
                  rename(scratch.scratchPath.c_str(), scratch.targetPath.c_str()) == 0;
  if (!replaced) unlink(scratch.scratchPath.c_str());
  ReleaseName(scratch);
  return replaced;
}

void DiscardScratchFile(ScratchFile& scratch) {
  CloseFile(scratch.handle);
  scratch.handle = NoFile;
  unlink(scratch.scratchPath.c_str());
  ReleaseName(scratch);
}

void RemoveLeftScratchFiles(const SystemString& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return;
  DIR* entries = fdopendir(folderFd);
  if (entries == nullptr) {
    close(folderFd);
    return;
  }
  std::vector<std::string> left;
  while (dirent* entry = readdir(entries)) {
    std::optional<uint32_t> owner = ScratchNameOwner(fileName, entry->d_name);
    if (owner && !WriterRuns(*owner)) left.push_back(entry->d_name);
  }
  // The type is asked of the entry itself, so a symlink counts as one and stays; should the
  // entry change to a folder meanwhile, unlinkat refuses it.
  for (const std::string& name : left) {
    struct stat status;
    if (fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
      unlinkat(folderFd, name.c_str(), 0);
    }
  }
  closedir(entries);
}

void RemoveScratchFileOnEnd() {
  for (int number : EndSignals) {
    struct sigaction current = {};
    if (sigaction(number, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
      continue;
    }
    struct sigaction removing = {};
    removing.sa_handler = RemoveGuardedFileAndEnd;
    sigemptyset(&removing.sa_mask);
    for (int other : EndSignals) sigaddset(&removing.sa_mask, other);
    sigaction(number, &removing, nullptr);
  }
}
