#include "shell/cp1251.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

struct Case {
  const char* utf8;
  const char* cp1251;
};

TEST(Cp1251, ConvertsBothWays) {
  const Case cases[] = {
      {"", ""},
      {"Rock", "Rock"},
      {"Эфиратор", "\xDD\xF4\xE8\xF0\xE0\xF2\xEE\xF0"},
      {"Ёё", "\xA8\xB8"},
      {"Список станций...", "\xD1\xEF\xE8\xF1\xEE\xEA \xF1\xF2\xE0\xED\xF6\xE8\xE9..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1251(c.utf8), c.cp1251) << c.utf8;
    EXPECT_EQ(Utf8FromCp1251(c.cp1251), c.utf8) << c.utf8;
  }
}

TEST(Cp1251, UnmappableInputIsReplacedNotDropped) {
  EXPECT_EQ(Cp1251("a\xE2\x82\xACz"), "a\x88z");  // the euro sign has a byte
  EXPECT_EQ(Cp1251("a\xE4\xB8\xADz"), "a?z");     // a CJK character has none
  EXPECT_EQ(Utf8FromCp1251("a\x98z"), "a\xC2\x98z");
}

// What is no UTF-8 becomes one "?" a form in a literal, and refuses a text from the system.
TEST(Cp1251, WhatIsNoUtf8IsOneQuestionMarkOrARefusal) {
  const struct {
    const char* name;
    const char* utf8;
    const char* cp1251;
  } cases[] = {
      {"a stray continuation byte", "a\x80z", "a?z"},
      {"two stray continuation bytes", "a\x80\xBFz", "a?z"},
      {"a lead byte without its continuation", "a\xD0z", "a?z"},
      {"a form cut short at the end", "a\xE2\x82", "a?"},
      {"an overlong form", "a\xC0\xAFz", "a?z"},
      {"an overlong three-byte form", "a\xE0\x81\x81z", "a?z"},
      {"a surrogate", "a\xED\xA0\x80z", "a?z"},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80z", "a?z"},
      {"a lead byte no form has", "a\xFFz", "a?z"},
      {"a four-byte character, which has no byte", "a\xF0\x9F\x8E\xB5z", "a?z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cp1251(c.utf8), c.cp1251);
    std::string cp1251 = "left over";
    EXPECT_FALSE(Cp1251FromUtf8(c.utf8, cp1251));
    EXPECT_EQ(cp1251, "");
  }
  std::string cp1251;
  EXPECT_TRUE(Cp1251FromUtf8("\xD0\xA0\xD0\xBE\xD0\xBA \xE2\x82\xAC", cp1251));  // "Рок €"
  EXPECT_EQ(cp1251, "\xD0\xEE\xEA \x88");
}

// The code page's definition, taken from outside the program: glibc's iconv on Linux, the
// system's own table of code page 1251 on Windows (Wine's under Wine). Nothing where it defines
// no character, or no byte.
#ifdef _WIN32
std::optional<char32_t> DefinedCharacter(unsigned char byte) {
  char in = static_cast<char>(byte);
  wchar_t out = 0;
  if (MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) != 1) return std::nullopt;
  return static_cast<char32_t>(out);
}

std::optional<unsigned char> DefinedByte(char32_t character) {
  auto in = static_cast<wchar_t>(character);
  char out = 0;
  BOOL usedDefault = FALSE;
  if (WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, &in, 1, &out, 1, nullptr, &usedDefault) != 1 || usedDefault) {
    return std::nullopt;
  }
  return static_cast<unsigned char>(out);
}

std::string Utf8Of(char32_t character) {
  auto in = static_cast<wchar_t>(character);
  char out[8] = {};
  int length = WideCharToMultiByte(CP_UTF8, 0, &in, 1, out, sizeof out, nullptr, nullptr);
  return std::string(out, static_cast<size_t>(length > 0 ? length : 0));
}
#else
// One conversion through iconv; nothing where it stops short of the whole input.
std::optional<std::string> Iconv(const char* to, const char* from, std::string input) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char out[16] = {};
  char* in = input.data();
  size_t inLeft = input.size(), outLeft = sizeof out;
  char* next = out;
  size_t rc = iconv(cd, &in, &inLeft, &next, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  return std::string(out, static_cast<size_t>(next - out));
}

std::string Utf32(char32_t character) {
  return std::string{static_cast<char>(character & 0xFF), static_cast<char>(character >> 8 & 0xFF),
                     static_cast<char>(character >> 16 & 0xFF), static_cast<char>(character >> 24)};
}

std::optional<char32_t> DefinedCharacter(unsigned char byte) {
  std::optional<std::string> utf32 = Iconv("UTF-32LE", "CP1251", std::string(1, static_cast<char>(byte)));
  if (!utf32 || utf32->size() != 4) return std::nullopt;
  char32_t character = 0;
  for (size_t i = 4; i-- > 0;) character = character << 8 | static_cast<unsigned char>((*utf32)[i]);
  return character;
}

std::optional<unsigned char> DefinedByte(char32_t character) {
  std::optional<std::string> byte = Iconv("CP1251", "UTF-32LE", Utf32(character));
  if (!byte || byte->size() != 1) return std::nullopt;
  return static_cast<unsigned char>((*byte)[0]);
}

std::string Utf8Of(char32_t character) { return Iconv("UTF-8", "UTF-32LE", Utf32(character)).value_or("(none)"); }
#endif

// Every byte is the character the code page defines for it, through every conversion, and back.
// The code page leaves 0x98 undefined; the program's table gives it U+0098, which maps back.
TEST(Cp1251, EveryByteIsTheCharacterTheCodePageDefines) {
  ASSERT_EQ(DefinedCharacter(0xC0), std::optional<char32_t>(U'\u0410')) << "no definition of the code page to hand";
  for (int value = 0; value < 256; ++value) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << value);
    const auto byte = static_cast<unsigned char>(value);
    const std::string text(1, static_cast<char>(byte));
    std::optional<char32_t> defined = DefinedCharacter(byte);
    if (!defined) {
      EXPECT_EQ(value, 0x98) << "the code page leaves another byte undefined";
      defined = U'\u0098';
    }
    EXPECT_EQ(static_cast<char32_t>(Cp1251Character(text[0])), *defined);
    const std::string utf8 = value == 0x98 ? std::string("\xC2\x98") : Utf8Of(*defined);
    EXPECT_EQ(Utf8FromCp1251(text), utf8);
    EXPECT_EQ(WideFromCp1251(text), std::wstring(1, static_cast<wchar_t>(*defined)));
    EXPECT_EQ(Cp1251(utf8), text);
    std::string back;
    EXPECT_TRUE(Cp1251FromUtf8(utf8, back));
    EXPECT_EQ(back, text);
    back.clear();
    EXPECT_TRUE(Cp1251FromWide(std::wstring(1, static_cast<wchar_t>(*defined)), back));
    EXPECT_EQ(back, text);
    back.clear();
    EXPECT_TRUE(Cp1251FromSystemString(SystemStringFromCp1251(text), back));
    EXPECT_EQ(back, text);
  }
}

// Every other character of the Basic Multilingual Plane has no byte: "?" in a literal, a refusal
// from the system. U+0098 has 0x98, which the code page itself may leave undefined.
TEST(Cp1251, NoOtherCharacterHasAByte) {
  int withByte = 0;
  for (char32_t character = 0; character <= 0xFFFF; ++character) {
    if (character >= 0xD800 && character <= 0xDFFF) continue;
    if (character == 0x98 || DefinedByte(character)) {
      ++withByte;
      continue;
    }
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(character));
    std::string cp1251;
    EXPECT_FALSE(Cp1251FromWide(std::wstring(1, static_cast<wchar_t>(character)), cp1251));
    EXPECT_EQ(Cp1251(Utf8Of(character)), "?");
  }
  EXPECT_EQ(withByte, 256);
}

}  // namespace
