#include <windows.h>

#include "shell/file_port.h"

namespace {

// Tries this many scratch names before giving up; only leftovers of earlier crashed runs with
// the same process id stand in the way, so a few are plenty.
constexpr int ScratchNameTries = 100;

HANDLE Native(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

std::string ScratchName(const std::string& path, int attempt) {
  return path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) +
         ".part";
}

}  // namespace

FileHandle OpenFileForReading(const std::string& path) {
  // Sharing read only: the open fails while another program holds the file open for writing,
  // and nobody can open it for writing while we read.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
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

bool CreateScratchFile(ScratchFile& scratch, const std::string& path) {
  scratch = ScratchFile{};
  for (int attempt = 0; attempt < ScratchNameTries; ++attempt) {
    std::string name = ScratchName(path, attempt);
    // CREATE_NEW refuses any name that exists, a symlink or a device name included.
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      scratch = {reinterpret_cast<FileHandle>(file), name, path};
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

bool WriteToScratchFile(ScratchFile& scratch, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD wanted = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(Native(scratch.handle), bytes.data(), wanted, &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool ReplaceWithScratchFile(ScratchFile& scratch) {
  CloseFile(scratch.handle);
  scratch.handle = NoFile;
  // Replaces the directory entry itself: a symlink at the name is replaced, not followed.
  if (MoveFileExA(scratch.scratchPath.c_str(), scratch.targetPath.c_str(),
                  MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  DeleteFileA(scratch.scratchPath.c_str());
  return false;
}
