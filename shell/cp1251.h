#pragma once
// Texts live as Windows-1251 bytes inside the program. These two convert at the edges only:
// readable source literals in, and widget texts and file names out.
#include <string>
#include <string_view>

// UTF-8 (as written in our source files) to Windows-1251 bytes. Characters that have no
// Windows-1251 byte become "?".
std::string Cp1251(std::string_view utf8);

// Windows-1251 bytes to UTF-8. The one byte Windows-1251 leaves undefined (0x98) becomes U+FFFD.
std::string Utf8FromCp1251(std::string_view cp1251);

// A command-line argument as the program names files: UTF-8 on Linux is converted; on Windows
// the arguments come in the ANSI code page already, Windows-1251 on a Russian system.
std::string Cp1251FromArgument(std::string_view argument);
