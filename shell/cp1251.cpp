#include "shell/cp1251.h"

#include <iterator>

namespace {

// Windows-1251 from 0x80 on; below it the bytes are ASCII. 0x98 is left undefined by the code
// page and stands for U+0098 here, the C1 control of the same number.
constexpr char16_t UpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// The byte that stands for the character; false where Windows-1251 has none. The table is
// searched: the texts converted this way (literals, arguments) are short.
bool Cp1251Byte(char32_t character, char& byte) {
  if (character < 0x80) {
    byte = static_cast<char>(character);
    return true;
  }
  for (size_t i = 0; i < std::size(UpperHalf); ++i) {
    if (UpperHalf[i] == character) {
      byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The character whose UTF-8 form starts at text[at], with at moved past that form. False for a
// form that is no UTF-8 (a stray continuation byte, a form cut short, an overlong one, a
// surrogate, or beyond U+10FFFF), with at moved past its first byte and the continuation bytes
// right after it.
bool TakeUtf8Character(std::string_view text, size_t& at, char32_t& character) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) {
    character = lead;
    return true;
  }
  // The continuation bytes the lead byte calls for (none: no lead byte), and the least character
  // of that length: a smaller one would be overlong.
  const size_t more = lead >= 0xC2 && lead <= 0xDF   ? 1
                      : lead >= 0xE0 && lead <= 0xEF ? 2
                      : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                     : 0;
  const char32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
  char32_t value = lead & (0x3F >> more);
  size_t taken = 0;
  for (; taken < more && at + taken < text.size() && IsContinuation(text[at + taken]); ++taken) {
    value = value << 6 | (static_cast<unsigned char>(text[at + taken]) & 0x3F);
  }
  if (more > 0 && taken == more && value >= least && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
    at += taken;
    character = value;
    return true;
  }
  while (at < text.size() && IsContinuation(text[at])) ++at;
  return false;
}

void AppendUtf8(std::string& utf8, char16_t character) {
  if (character < 0x80) {
    utf8 += static_cast<char>(character);
  } else if (character < 0x800) {
    utf8 += static_cast<char>(0xC0 | character >> 6);
    utf8 += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    utf8 += static_cast<char>(0xE0 | character >> 12);
    utf8 += static_cast<char>(0x80 | (character >> 6 & 0x3F));
    utf8 += static_cast<char>(0x80 | (character & 0x3F));
  }
}

}  // namespace

char16_t Cp1251Character(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x80 ? value : UpperHalf[value - 0x80];
}

std::string Cp1251(std::string_view utf8) {
  std::string cp1251;
  cp1251.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    char32_t character = 0;
    char byte = 0;
    if (!TakeUtf8Character(utf8, at, character) || !Cp1251Byte(character, byte)) byte = '?';
    cp1251 += byte;
  }
  return cp1251;
}

std::string Utf8FromCp1251(std::string_view cp1251) {
  std::string utf8;
  utf8.reserve(cp1251.size() * 2);
  for (char byte : cp1251) AppendUtf8(utf8, Cp1251Character(byte));
  return utf8;
}

std::wstring WideFromCp1251(std::string_view cp1251) {
  std::wstring wide(cp1251.size(), L'\0');
  for (size_t i = 0; i < cp1251.size(); ++i) wide[i] = static_cast<wchar_t>(Cp1251Character(cp1251[i]));
  return wide;
}

bool Cp1251FromUtf8(std::string_view utf8, std::string& cp1251) {
  cp1251.clear();
  for (size_t at = 0; at < utf8.size();) {
    char32_t character = 0;
    char byte = 0;
    if (!TakeUtf8Character(utf8, at, character) || !Cp1251Byte(character, byte)) {
      cp1251.clear();
      return false;
    }
    cp1251 += byte;
  }
  return true;
}

bool Cp1251FromWide(std::wstring_view wide, std::string& cp1251) {
  cp1251.clear();
  for (wchar_t unit : wide) {
    char byte = 0;
    // A surrogate, half of a character beyond U+FFFF, has no byte either.
    if (!Cp1251Byte(static_cast<char32_t>(unit), byte)) {
      cp1251.clear();
      return false;
    }
    cp1251 += byte;
  }
  return true;
}
