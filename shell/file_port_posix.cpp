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

// A scratch file is guarded by a write lock over the whole of it, taken by its writer once it is
// made and held until its name is gone or in its place; the removal of leftovers takes the same
// lock first. The lock belongs to the open file, not to a process: it holds across PID namespaces
// (a container or sandbox sharing the folder), whatever process ids were taken again, and
// between two open files of one process, and it goes with the last descriptor of the file, also
// when its writer is killed. False when another open file holds it; a file system without locks
// lets nobody take it.
bool LockWholeFile(int fd) {
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether name in folderFd (AT_FDCWD for the working directory) is the file open as fd.
bool NamesFile(int folderFd, const char* name, int fd) {
  struct stat named, opened;
  return fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &opened) == 0 &&
         SameFile(named, opened);
}

// Every removal of a scratch name is made under its file's lock, and the name is only ever made
// anew with O_EXCL, so whoever holds the lock and finds the name still on that file may remove
// it: nobody else can change the name meanwhile. The writer makes its file and locks it in two
// steps; a removal of leftovers that takes the lock in between removes the new file, and then
// the writer, once it has the lock, no longer finds its file under the name and makes another.
// A removal that still holds the lock when the writer asks refuses it, and the writer gives that
// name up as well.
bool HoldNewScratchFile(int fd, const std::string& name) {
  if (!LockWholeFile(fd) && (errno == EAGAIN || errno == EACCES)) return false;
  return NamesFile(AT_FDCWD, name.c_str(), fd);
}

// The leftover at name goes only when nobody writes it: it is a regular file and its lock can
// be taken. The type is asked of the entry itself before it is opened, so that neither a symlink
// nor a device is ever opened; should the entry change to a folder meanwhile, unlinkat refuses
// it.
void RemoveUnwrittenScratchFile(int folderFd, const char* name) {
  struct stat status;
  if (fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) return;
  int fd = openat(folderFd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (LockWholeFile(fd) && NamesFile(folderFd, name, fd)) unlinkat(folderFd, name, 0);
  close(fd);
}

// The scratch file being written, for the handlers of the end signals, which may neither
// allocate nor lock: its name in a buffer of our own, and who may touch the buffer. Only the
// thread that holds the name (Filling, Guarded) writes the buffer; a handler that takes it
// (Ending) reads it and ends the process.
enum GuardState : int { Unguarded, Filling, Guarded, Ending };
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> guardState{Unguarded};
char guardedName[PATH_MAX];

// Given to the handlers once the file is ours and locked, and taken back before its name goes or
// moves into its place, so that a handler removes only what nobody else may touch meanwhile (a
// process of the same id in another PID namespace may make that name as soon as it is free). An
// end in the moments before or after leaves the file unlocked to the next download, as a kill
// does. False when another scratch file holds the place, or the name is too long for the system
// anyway.
bool GuardName(const std::string& name) {
  int expected = Unguarded;
  if (name.size() >= sizeof guardedName || !guardState.compare_exchange_strong(expected, Filling)) return false;
  std::memcpy(guardedName, name.c_str(), name.size() + 1);
  guardState.store(Guarded);
  return true;
}

// A handler that has the name is ending the process: nothing may go on meanwhile.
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
    SystemString name = ScratchName(path, static_cast<uint32_t>(getpid()), attempt);
    // O_EXCL refuses any name that exists, a dangling symlink included.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
    if (fd < 0) continue;
    if (!HoldNewScratchFile(fd, name)) {
      close(fd);
      continue;
    }
    scratch = {fd, name, path, GuardName(name)};
    return true;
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
  int fd = Descriptor(scratch.handle);
  scratch.handle = NoFile;
  // Some file systems report a lost write only when a descriptor of the file closes, any of them;
  // the lock goes with the last, so a second one keeps it until the name has moved (with no
  // descriptor to spare the download fails). Linux has closed the file even when the close was
  // interrupted.
  int keeper = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  bool closed = keeper >= 0 && (close(fd) == 0 || errno == EINTR);
  ReleaseName(scratch);
  // rename replaces the directory entry itself; it never follows a symlink at the new name.
  bool replaced = closed && !ReadOnlyFileAt(scratch.targetPath) &&
                  rename(scratch.scratchPath.c_str(), scratch.targetPath.c_str()) == 0;
  if (!replaced) unlink(scratch.scratchPath.c_str());
  close(keeper >= 0 ? keeper : fd);
  return replaced;
}

void DiscardScratchFile(ScratchFile& scratch) {
  ReleaseName(scratch);
  unlink(scratch.scratchPath.c_str());
  CloseFile(scratch.handle);
  scratch.handle = NoFile;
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
    if (ScratchNameOwner(fileName, entry->d_name)) left.push_back(entry->d_name);
  }
  for (const std::string& name : left) RemoveUnwrittenScratchFile(folderFd, name.c_str());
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
