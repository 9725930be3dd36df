#include <windows.h>

#include <vector>

#include "shell/file_port.h"
#include "shell/scratch_name.h"

namespace {

HANDLE Native(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// Whether the process whose id a scratch file's name holds may still be writing it. This
// process's own id is an earlier process's that had the same id: one scratch file is written at a
// time, and the leftovers are looked for before it is made. A process that we may not look at
// runs; only one that is gone, or was never there, does not.
bool WriterRuns(uint32_t processId) {
  if (processId == GetCurrentProcessId()) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
  bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return runs;
}

// The scratch file being written, for the console's handler, which runs on a thread of its own.
// The lock spans each change of the file's existence, from its creation to its replacement or
// removal, so the handler sees it either open or gone.
SRWLOCK guardLock = SRWLOCK_INIT;
HANDLE guardedFile = nullptr;

// Marks the file to go once its last handle closes, which the end of the process does; a
// download that goes on meanwhile cannot put it in place any more.
BOOL WINAPI RemoveGuardedFileOnEnd(DWORD) {
  AcquireSRWLockExclusive(&guardLock);
  if (guardedFile != nullptr) {
    FILE_DISPOSITION_INFO remove = {TRUE};
    SetFileInformationByHandle(guardedFile, FileDispositionInfo, &remove, sizeof remove);
  }
  ReleaseSRWLockExclusive(&guardLock);
  return FALSE;  // the next handler, by default the system's own, ends the process
}

void ReleaseGuard(ScratchFile& scratch) {
  if (scratch.removedOnEnd) guardedFile = nullptr;
  scratch.removedOnEnd = false;
}

}  // namespace

FileHandle OpenFileForReading(const std::string& path) {
  // Sharing read only: the open fails while another program holds the file open for writing,
  // and nobody can open it for writing while we read.
  HANDLE file = CreateFileW(SystemStringFromCp1251(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return NoFile;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return NoFile;
  }
  return reinterpret_cast<FileHandle>(file);
}

size_t ReadFromFile(FileHandle file, void* buffer, size_t size) {
  DWORD wanted = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(Native(file), buffer, wanted, &got, nullptr)) return 0;
  return got;
}

bool SeekFile(FileHandle file, uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(Native(file), distance, nullptr, FILE_BEGIN) != 0;
}

uint64_t FileSize(FileHandle file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(Native(file), &size)) return 0;
  return static_cast<uint64_t>(size.QuadPart);
}

void CloseFile(FileHandle file) {
  if (file != NoFile) CloseHandle(Native(file));
}

bool CreateScratchFile(ScratchFile& scratch, const SystemString& path) {
  scratch = ScratchFile{};
  AcquireSRWLockExclusive(&guardLock);
  for (int attempt = 0; attempt < ScratchNameTries; ++attempt) {
    SystemString name = ScratchName(path, GetCurrentProcessId(), attempt);
    // CREATE_NEW refuses any name that exists, a symlink or a device name included. No sharing,
    // so nobody else removes it while it is written; DELETE lets the console's handler do so.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      scratch = {reinterpret_cast<FileHandle>(file), name, path, guardedFile == nullptr};
      if (scratch.removedOnEnd) guardedFile = file;
      break;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  ReleaseSRWLockExclusive(&guardLock);
  return scratch.handle != NoFile;
}

bool WriteToScratchFile(ScratchFile& scratch, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD wanted = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(Native(scratch.handle), bytes.data(), wanted, &written, nullptr) || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool ReplaceWithScratchFile(ScratchFile& scratch) {
  AcquireSRWLockExclusive(&guardLock);
  ReleaseGuard(scratch);
  bool closed = CloseHandle(Native(scratch.handle)) != 0;
  scratch.handle = NoFile;
  // Replaces the directory entry itself: a symlink at the name is replaced, not followed.
  bool replaced =
      closed && MoveFileExW(scratch.scratchPath.c_str(), scratch.targetPath.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!replaced) DeleteFileW(scratch.scratchPath.c_str());
  ReleaseSRWLockExclusive(&guardLock);
  return replaced;
}

void DiscardScratchFile(ScratchFile& scratch) {
  AcquireSRWLockExclusive(&guardLock);
  ReleaseGuard(scratch);
  CloseFile(scratch.handle);
  scratch.handle = NoFile;
  DeleteFileW(scratch.scratchPath.c_str());
  ReleaseSRWLockExclusive(&guardLock);
}

void RemoveLeftScratchFiles(const SystemString& path) {
  size_t separator = path.find_last_of(L"\\/:");
  SystemString folder = separator == SystemString::npos ? SystemString() : path.substr(0, separator + 1);
  SystemString fileName = path.substr(folder.size());
  // Every name of the folder, since a pattern would match short names as well; the name found
  // is checked whole.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<SystemString> left;
  do {
    // A folder, a symlink or another reparse point stays whatever it is called.
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    std::optional<uint32_t> owner = ScratchNameOwner(fileName, found.cFileName);
    if (owner && !WriterRuns(*owner)) left.push_back(folder + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const SystemString& name : left) DeleteFileW(name.c_str());
}

void RemoveScratchFileOnEnd() { SetConsoleCtrlHandler(RemoveGuardedFileOnEnd, TRUE); }
