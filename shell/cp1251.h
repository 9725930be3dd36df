#pragma once
// Texts live as Windows-1251 bytes inside the program. These convert at the edges only: readable
// source literals in, widget texts out, and names and arguments to and from the system.
#include <string>
#include <string_view>
#include <vector>

// UTF-8 (as written in our source files) to Windows-1251 bytes. Characters that have no
// Windows-1251 byte become "?".
std::string Cp1251(std::string_view utf8);

// Windows-1251 bytes to UTF-8. The one byte Windows-1251 leaves undefined (0x98) becomes U+FFFD.
std::string Utf8FromCp1251(std::string_view cp1251);

// A file name or a command-line argument as the system hands it over and takes it: UTF-16 on
// Windows, where the "W" functions take it whatever the system's code page; on Linux the bytes
// themselves, UTF-8 in practice.
#ifdef _WIN32
using SystemString = std::wstring;
#else
using SystemString = std::string;
#endif

// A Windows-1251 text (a file name of the program's own) as the system takes it: converted from
// code page 1251 itself, never through the system's own code page.
SystemString SystemStringFromCp1251(std::string_view cp1251);

// A text from the system (a command-line argument) as Windows-1251 bytes. False, and cp1251
// left empty, when it holds a character that Windows-1251 has no byte for, or on Linux bytes
// that are not UTF-8: nothing is replaced or approximated.
bool Cp1251FromSystemString(const SystemString& text, std::string& cp1251);

// The program's arguments after its own name, as the system hands them over: on Windows read
// from the wide command line, since the C runtime's argv has passed through the system's code
// page and lost what that lacks; on Linux argv as it stands.
std::vector<SystemString> CommandArguments(int argc, char** argv);
