// The Windows file port on a real Windows file system (under Wine here): reading only disk
// files, refusing a file held open for writing, a scratch file that replaces its target without
// writing through it, and names that reach the system through the "W" calls, converted from
// Windows-1251 whatever the system's code page (or, for a command's argument, as given). A plain
// program: it prints every failed check and exits with 1 when there was one.
#include <windows.h>

#include <cstdio>
#include <string>

#include "shell/cp1251.h"
#include "shell/file_port.h"

namespace {

int failures = 0;

void Check(bool passed, const char* what) {
  if (passed) return;
  std::printf("FAILED: %s\n", what);
  ++failures;
}

bool Store(const SystemString& path, const std::string& bytes) {
  ScratchFile scratch;
  return CreateScratchFile(scratch, path) && WriteToScratchFile(scratch, bytes) && ReplaceWithScratchFile(scratch);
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

// The names in the folder, but for "." and "..".
int NamesIn(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  int names = 0;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") ++names;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

bool ExistsAsFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

int main() {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  std::wstring root = std::wstring(folder) + L"efirator-port-check-" + std::to_wstring(GetCurrentProcessId());
  std::string root1251;
  Check(Cp1251FromSystemString(root, root1251), "the temporary folder has a Windows-1251 name");
  Check(CreateDirectoryW(root.c_str(), nullptr) != 0, "a folder of the check's own");
  std::string page = root1251 + "\\Temp.txt";

  Check(Contents(page) == "<not opened>", "a missing file does not open");
  Check(Store(SystemStringFromCp1251(page), "first page\r\n"), "a new file is stored");
  Check(Contents(page) == "first page\r\n", "the stored bytes read back");
  Check(Store(SystemStringFromCp1251(page), "second"), "an existing file is replaced");
  Check(Contents(page) == "second", "the replacement reads back");

  FileHandle file = OpenFileForReading(page);
  Check(file != NoFile && FileSize(file) == 6, "the size of an open file");
  char bytes[3] = {};
  Check(SeekFile(file, 3) && ReadFromFile(file, bytes, 3) == 3 && std::string(bytes, 3) == "ond",
        "a seek moves the read position");
  CloseFile(file);

  HANDLE writer = CreateFileW((root + L"\\Temp.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(writer != INVALID_HANDLE_VALUE, "another program opens the file for writing");
  Check(OpenFileForReading(page) == NoFile, "a file held open for writing does not open");
  CloseHandle(writer);
  Check(Contents(page) == "second", "once the writer is gone it opens again");

  // The target stays as it was where the scratch file may not take its place, and the scratch
  // file goes: a read-only file, and one another program holds open without sharing delete.
  SetFileAttributesW((root + L"\\Temp.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  Check(!Store(SystemStringFromCp1251(page), "over a read-only file"), "a read-only file is not replaced");
  SetFileAttributesW((root + L"\\Temp.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  Check(Contents(page) == "second", "the read-only file stays as it was");
  HANDLE holder = CreateFileW((root + L"\\Temp.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(!Store(SystemStringFromCp1251(page), "over a held file"), "a file held without sharing delete is not replaced");
  CloseHandle(holder);
  Check(Contents(page) == "second", "the held file stays as it was");
  Check(NamesIn(root) == 1, "no scratch file stays behind a refused replacement");

  // A scratch file being written stays when the leftovers are removed, whatever its name says,
  // and then takes its target's place.
  ScratchFile written;
  Check(CreateScratchFile(written, SystemStringFromCp1251(page)), "a scratch file to write");
  RemoveLeftScratchFiles(SystemStringFromCp1251(page));
  Check(ExistsAsFile(written.scratchPath), "a scratch file being written is no leftover");
  Check(WriteToScratchFile(written, "written") && ReplaceWithScratchFile(written), "it takes its place afterwards");
  Check(Contents(page) == "written", "with its bytes");
  Check(Store(SystemStringFromCp1251(page), "second"), "and is replaced in turn");

  Check(Contents(root1251) == "<not opened>", "a folder does not open");
  Check(Contents("NUL") == "<not opened>", "a device does not open");

  std::wstring folderAtName = root + L"\\Temp.pls";
  CreateDirectoryW(folderAtName.c_str(), nullptr);
  Check(!Store(folderAtName, "x"), "a folder at the name is not replaced");
  Check((GetFileAttributesW(folderAtName.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0, "the folder stays");

  ScratchFile scratch;
  Check(CreateScratchFile(scratch, SystemStringFromCp1251(page)), "a scratch file beside the page");
  WriteToScratchFile(scratch, "never stored");
  DiscardScratchFile(scratch);
  Check(Contents(page) == "second", "a discarded scratch file leaves the page as it was");
  Check(NamesIn(root) == 2, "no scratch file stays behind");

  // A Cyrillic name, given in Windows-1251, is the file of that name in UTF-16, and so is the
  // scratch file written before it.
  std::string cyrillic = root1251 + "\\" + Cp1251("страница.txt");
  const std::wstring cyrillicWide = root + L"\\\u0441\u0442\u0440\u0430\u043D\u0438\u0446\u0430.txt";
  Check(CreateScratchFile(scratch, SystemStringFromCp1251(cyrillic)), "a scratch file beside a Cyrillic name");
  Check(scratch.scratchPath.rfind(cyrillicWide + L".", 0) == 0, "the scratch file's name begins with that name");
  Check(ExistsAsFile(scratch.scratchPath), "the scratch file is there under its UTF-16 name");
  Check(WriteToScratchFile(scratch, "cyrillic") && ReplaceWithScratchFile(scratch), "it takes the name's place");
  Check(ExistsAsFile(cyrillicWide), "the file is there under the name's UTF-16 form");
  Check(Contents(cyrillic) == "cyrillic", "it reads back under its Windows-1251 name");

  // A name with characters that Windows-1251 lacks, as a command's argument gives it.
  const std::wstring beyond = root + L"\\\u65E5\u672C-\u00F6.txt";
  Check(Store(beyond, "beyond"), "a file under a name outside Windows-1251 is stored");
  Check(ExistsAsFile(beyond), "it is there under that very name");
  Check(NamesIn(root) == 4, "no scratch file stays behind those either");

  DeleteFileW((root + L"\\Temp.txt").c_str());
  DeleteFileW(cyrillicWide.c_str());
  DeleteFileW(beyond.c_str());
  RemoveDirectoryW(folderAtName.c_str());
  RemoveDirectoryW(root.c_str());
  std::printf(failures == 0 ? "all checks passed\n" : "%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
