#include <windows.h>

#include <cstring>
#include <vector>

#include "shell/file_port.h"
#include "shell/scratch_name.h"

namespace {

HANDLE Native(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// Puts the open file in the place of target in one step, through its own handle (which has
// DELETE access), so that it stays open without sharing delete, and nobody else can remove it,
// until it is there. As MoveFileEx does, a folder, a read-only file or a file that another
// program holds open without sharing delete at target stays, and a symlink there is replaced
// rather than followed.
bool MoveOpenFile(HANDLE file, const SystemString& target) {
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
  size_t nameBytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(rename->FileName, target.c_str(), nameBytes + sizeof(wchar_t));
  return SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())) != 0;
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
  HANDLE file = Native(scratch.handle);
  scratch.handle = NoFile;
  // Moved while still open: closed first, it could be removed before it is in place.
  bool replaced = MoveOpenFile(file, scratch.targetPath);
  if (!replaced) {
    FILE_DISPOSITION_INFO remove = {TRUE};
    SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
  }
  CloseHandle(file);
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
    if (ScratchNameOwner(fileName, found.cFileName)) left.push_back(folder + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // The writer's handle shares no delete, so a scratch file still written refuses this.
  for (const SystemString& name : left) DeleteFileW(name.c_str());
}

void RemoveScratchFileOnEnd() { SetConsoleCtrlHandler(RemoveGuardedFileOnEnd, TRUE); }
