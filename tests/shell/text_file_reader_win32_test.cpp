// The reader on Windows: the Windows-1251 name converted to UTF-16 for the "W" functions, so that
// it names the same file whatever the ANSI code page, the share mode that keeps out a file
// another program writes, and handles that are not files on disk.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/cp1251.h"
#include "shell/text_file_reader.h"
#include "tests/shell/text_file_lines.h"
#include "tests/support/working_directory.h"

namespace {

// Written through the wide API, so that the name does not depend on the code page under test.
bool WriteWide(const wchar_t* name, const std::string& content) {
  HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
            written == content.size();
  CloseHandle(file);
  return ok;
}

TEST(WindowsReader, Cp1251NameOpensTheFileOfThatName) {
  TemporaryWorkingDirectory directory;
  ASSERT_TRUE(directory.Ready()) << directory.Error();
  ASSERT_TRUE(WriteWide(L"\u0441\u0442\u0438\u043B\u0438.txt", "Rock\r\nJazz\n"));  // стили.txt
  EXPECT_EQ(ReadAllLines(Cp1251("стили.txt")), (Lines{"Rock", "Jazz"}));
}

struct HolderCase {
  const char* name;
  DWORD access;  // how another program holds the file open
  bool opens;
};

TEST(WindowsReader, AFileHeldOpenForWritingDoesNotOpen) {
  const HolderCase cases[] = {
      {"writer", GENERIC_WRITE, false},
      {"reader and writer", GENERIC_READ | GENERIC_WRITE, false},
      {"reader", GENERIC_READ, true},
  };
  TemporaryWorkingDirectory directory;
  ASSERT_TRUE(directory.Ready()) << directory.Error();
  ASSERT_TRUE(WriteWide(L"held.txt", "x\n"));
  for (const HolderCase& c : cases) {
    HANDLE holder = CreateFileA("held.txt", c.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(ReadAllLines("held.txt"), c.opens ? Lines{"x"} : Lines{"<not opened>"}) << c.name;
    CloseHandle(holder);
  }
  EXPECT_EQ(ReadAllLines("held.txt"), Lines{"x"}) << "once no one holds it";
}

TEST(WindowsReader, OnlyFilesOnDiskOpen) {
  TemporaryWorkingDirectory directory;
  ASSERT_TRUE(directory.Ready()) << directory.Error();
  ASSERT_TRUE(CreateDirectoryA("folder", nullptr));
  HANDLE pipe = CreateNamedPipeA("\\\\.\\pipe\\efirator-reader-test", PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const char* refused[] = {"missing.txt", "folder", "NUL", "CON", "\\\\.\\pipe\\efirator-reader-test"};
  for (const char* path : refused) EXPECT_EQ(ReadAllLines(path), Lines{"<not opened>"}) << path;
  CloseHandle(pipe);
  EXPECT_EQ(GetFileAttributesA("missing.txt"), INVALID_FILE_ATTRIBUTES) << "opening never creates";
}

}  // namespace
