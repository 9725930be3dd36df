/*
 * Converts Windows-1251 text to UTF-16 one byte at a time: both text functions settle the length
 * first, then pass each byte through WideCharacter, so a cut never splits a character.
 */
#include "shell/win32/window_text.h"

#include <algorithm>

namespace {

// Windows-1251 from 0x80 to 0xBF; from 0xC0 on the bytes are А to я in a row.
constexpr wchar_t UpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

}  // namespace

wchar_t WideCharacter(char byte) {
  // Where char is signed, a byte such as 0xE0 would be negative and pass the first test below. As
  // unsigned it gives 0x0410 + 0x20 = 0x0430.
  auto value = static_cast<unsigned char>(byte);
  if (value < 0x80) return value;
  if (value < 0xC0) return UpperHalf[value - 0x80];
  return static_cast<wchar_t>(0x0410 + (value - 0xC0));
}

void CopyWideText(std::string_view text, wchar_t* out, size_t capacity) {
  if (capacity == 0) return;
  // The return above keeps capacity - 1 from wrapping round to a huge limit when capacity is 0.
  size_t length = std::min(text.size(), capacity - 1);
  for (size_t i = 0; i < length; ++i) out[i] = WideCharacter(text[i]);
  out[length] = L'\0';
}

std::wstring ShownText(std::string_view text) {
  std::wstring wide(std::min(text.size(), ShownTextLimit), L'\0');
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = WideCharacter(text[i]);
  return wide;
}
