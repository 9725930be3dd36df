// The Windows file port on a real Windows file system (under Wine here): reading only disk
// files, refusing a file held open for writing, and a scratch file that replaces its target
// without writing through it. A plain program, since the tests' framework is not built for
// Windows: it prints every failed check and exits with 1 when there was one.
//   x86_64-w64-mingw32-g++-posix -std=c++20 -I. -static -o file_port_check.exe
//     tests/shell/file_port_win32_check.cpp shell/file_port_win32.cpp
//   wine64 file_port_check.exe
#include <windows.h>

#include <cstdio>
#include <string>

#include "shell/file_port.h"

namespace {

int failures = 0;

void Check(bool passed, const char* what) {
  if (passed) return;
  std::printf("FAILED: %s\n", what);
  ++failures;
}

bool Store(const std::string& path, const std::string& bytes) {
  ScratchFile scratch;
  return CreateScratchFile(scratch, path) && WriteToScratchFile(scratch, bytes) &&
         ReplaceWithScratchFile(scratch);
}

std::string Contents(const std::string& path) {
  FileHandle file = OpenFileForReading(path);
  if (file == NoFile) return "<not opened>";
  std::string bytes;
  char piece[7];  // small, so that a read ends inside the file
  while (size_t got = ReadFromFile(file, piece, sizeof piece)) bytes.append(piece, got);
  CloseFile(file);
  return bytes;
}

}  // namespace

int main() {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  std::string root = std::string(folder) + "efirator-port-check-" + std::to_string(GetCurrentProcessId());
  Check(CreateDirectoryA(root.c_str(), nullptr) != 0, "a folder of the check's own");
  std::string page = root + "\\Temp.txt";

  Check(Contents(page) == "<not opened>", "a missing file does not open");
  Check(Store(page, "first page\r\n"), "a new file is stored");
  Check(Contents(page) == "first page\r\n", "the stored bytes read back");
  Check(Store(page, "second"), "an existing file is replaced");
  Check(Contents(page) == "second", "the replacement reads back");

  FileHandle file = OpenFileForReading(page);
  Check(file != NoFile && FileSize(file) == 6, "the size of an open file");
  char bytes[3] = {};
  Check(SeekFile(file, 3) && ReadFromFile(file, bytes, 3) == 3 && std::string(bytes, 3) == "ond",
        "a seek moves the read position");
  CloseFile(file);

  HANDLE writer = CreateFileA(page.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(writer != INVALID_HANDLE_VALUE, "another program opens the file for writing");
  Check(OpenFileForReading(page) == NoFile, "a file held open for writing does not open");
  CloseHandle(writer);
  Check(Contents(page) == "second", "once the writer is gone it opens again");

  Check(Contents(root) == "<not opened>", "a folder does not open");
  Check(Contents("NUL") == "<not opened>", "a device does not open");

  std::string folderAtName = root + "\\Temp.pls";
  CreateDirectoryA(folderAtName.c_str(), nullptr);
  Check(!Store(folderAtName, "x"), "a folder at the name is not replaced");
  Check((GetFileAttributesA(folderAtName.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0,
        "the folder stays");

  WIN32_FIND_DATAA found;
  int names = 0;
  HANDLE search = FindFirstFileA((root + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      if (name != "." && name != "..") ++names;
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  Check(names == 2, "no scratch file stays behind");

  DeleteFileA(page.c_str());
  RemoveDirectoryA(folderAtName.c_str());
  RemoveDirectoryA(root.c_str());
  std::printf(failures == 0 ? "all checks passed\n" : "%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
