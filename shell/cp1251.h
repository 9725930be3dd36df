#pragma once
// Texts live as Windows-1251 bytes inside the program. These convert at the edges only: readable
// source literals in, widget texts out, and names and arguments to and from the system. One
// table of the code page serves every conversion, on both platforms, whatever the system's own
// code page is.
#include <string>
#include <string_view>
#include <vector>

// The character a Windows-1251 byte stands for. Every byte has one, and no two bytes the same:
// 0x98, the one byte the code page leaves undefined, stands for U+0098, so that whatever a text
// becomes at an edge maps back to exactly its bytes.
char16_t Cp1251Character(char byte);

// UTF-8 (as written in our source files) to Windows-1251 bytes. A character that has no
// Windows-1251 byte, and a sequence that is no UTF-8, becomes "?".
std::string Cp1251(std::string_view utf8);

// Windows-1251 bytes to UTF-8, each byte its character.
std::string Utf8FromCp1251(std::string_view cp1251);

// Windows-1251 bytes as wide characters, one unit a byte: UTF-16 on Windows, where the "W"
// functions take it, and the same characters on any platform.
std::wstring WideFromCp1251(std::string_view cp1251);

// A text from the system as Windows-1251 bytes: UTF-8, or wide characters. False, and cp1251
// left empty, when it holds a character that Windows-1251 has no byte for, or is no UTF-8:
// nothing is replaced or approximated.
bool Cp1251FromUtf8(std::string_view utf8, std::string& cp1251);
bool Cp1251FromWide(std::wstring_view wide, std::string& cp1251);

// A file name or a command-line argument as the system hands it over and takes it: UTF-16 on
// Windows, where the "W" functions take it whatever the system's code page; on Linux the bytes
// themselves, UTF-8 in practice.
#ifdef _WIN32
using SystemString = std::wstring;
#else
using SystemString = std::string;
#endif

// A Windows-1251 text (a file name of the program's own) as the system takes it.
inline SystemString SystemStringFromCp1251(std::string_view cp1251) {
#ifdef _WIN32
  return WideFromCp1251(cp1251);
#else
  return Utf8FromCp1251(cp1251);
#endif
}

// A text from the system (a command-line argument) as Windows-1251 bytes, as Cp1251FromUtf8 and
// Cp1251FromWide take it.
inline bool Cp1251FromSystemString(const SystemString& text, std::string& cp1251) {
#ifdef _WIN32
  return Cp1251FromWide(text, cp1251);
#else
  return Cp1251FromUtf8(text, cp1251);
#endif
}

// The program's arguments after its own name, as the system hands them over: on Windows read
// from the wide command line, since the C runtime's argv has passed through the system's code
// page and lost what that lacks; on Linux argv as it stands.
std::vector<SystemString> CommandArguments(int argc, char** argv);
