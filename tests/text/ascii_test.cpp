#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint64_t Most = UINT64_MAX;

struct NumberCase {
  std::string text;
  int base;
  uint64_t value;
  size_t digits;
};

TEST(Ascii, LeadingNumberSaturatesAndStopsAtTheFirstNonDigit) {
  const std::vector<NumberCase> cases = {
      {"0", 10, 0, 1},
      {"123abc", 10, 123, 3},
      {"007", 10, 7, 3},
      {"18446744073709551614", 10, Most - 1, 20},
      {"18446744073709551615", 10, Most, 20},
      {"18446744073709551616", 10, Most, 20},
      {"99999999999999999999", 10, Most, 20},
      {std::string(40, '9') + ";", 10, Most, 40},
      {"ff", 16, 255, 2},
      {"1aF;name=x", 16, 0x1af, 3},
      {"fffffffffffffffe", 16, Most - 1, 16},
      {"ffffffffffffffff", 16, Most, 16},
      {"10000000000000000\r\n", 16, Most, 17},
      {"0x10", 16, 0, 1},
      {"a", 10, 0, 0},
      {"g", 16, 0, 0},
      // Nothing is skipped before the digits, and a sign is none.
      {" 42", 10, 0, 0},
      {"\t42", 10, 0, 0},
      {"-5", 10, 0, 0},
      {"+5", 10, 0, 0},
      {"", 10, 0, 0},
      {"", 16, 0, 0},
      // Bytes above ASCII: a Windows-1251 letter, and an Arabic-Indic digit in UTF-8.
      {"9\xb9", 10, 9, 1},
      {"\xd9\xa3", 10, 0, 0},
      {"\xc0", 16, 0, 0},
      // Characters just outside the digits and letters.
      {"/", 10, 0, 0},
      {":", 10, 0, 0},
      {"@", 16, 0, 0},
      {"`", 16, 0, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" in base " + std::to_string(c.base));
    AsciiNumber number = LeadingNumber(c.text, c.base);
    EXPECT_EQ(number.value, c.value);
    EXPECT_EQ(number.digits, c.digits);
  }
}

TEST(Ascii, WideTextsReadOnlyAsciiDigits) {
  EXPECT_EQ(LeadingNumber(L"4294967295-99.part", 10).value, 4294967295u);
  EXPECT_EQ(LeadingNumber(L"4294967295-99.part", 10).digits, 10u);
  // Characters whose low byte is an ASCII digit or letter.
  EXPECT_EQ(LeadingNumber(L"\u0131", 10).digits, 0u);
  EXPECT_EQ(LeadingNumber(L"\u0661", 16).digits, 0u);
  EXPECT_EQ(LeadingNumber(L"7\uff11", 10).digits, 1u);
}

// One character at a time, as a chunk size arrives.
TEST(Ascii, DigitsAppendOneByOneAndStaySaturated) {
  EXPECT_EQ(AsciiDigit('7', 10), 7);
  EXPECT_EQ(AsciiDigit('a', 16), 10);
  EXPECT_EQ(AsciiDigit('F', 16), 15);
  EXPECT_EQ(AsciiDigit('z', 36), 35);
  EXPECT_EQ(AsciiDigit('a', 10), -1);
  EXPECT_EQ(AsciiDigit('G', 16), -1);
  EXPECT_EQ(AsciiDigit('\xe1', 16), -1);
  EXPECT_EQ(AppendDigit(Most / 10, 4, 10), Most - 1);
  EXPECT_EQ(AppendDigit(Most / 10, 6, 10), Most);
  EXPECT_EQ(AppendDigit(Most >> 4, 14, 16), Most - 1);
  EXPECT_EQ(AppendDigit((Most >> 4) + 1, 0, 16), Most);
  EXPECT_EQ(AppendDigit(Most, 0, 10), Most);
  EXPECT_EQ(AppendDigit(Most, 0, 16), Most);
}

struct CaseFoldCase {
  std::string a;
  std::string b;
  bool same;
  bool starts;  // a begins with b
};

TEST(Ascii, OnlyAsciiLettersFoldTheirCase) {
  const std::vector<CaseFoldCase> cases = {
      {"Content-Length", "content-length", true, true},
      {"audio/mpeg", "AUDIO/MPEG", true, true},
      {"Transfer-Encoding: chunked", "transfer-encoding:", false, true},
      {"Transfer-Encodin", "transfer-encoding:", false, false},
      {"X-Transfer-Encoding:", "transfer-encoding:", false, false},
      {"audio/mpe", "audio/mpeg", false, false},
      {"abc", "", false, true},
      {"", "", true, true},
      {std::string("a\0B", 3), std::string("A\0b", 3), true, true},
      // Pairs that differ in the bit that tells an ASCII letter's case, and are no letters.
      {"[", "{", false, false},
      {"@", "`", false, false},
      {"^", "~", false, false},
      // Windows-1251 А and а: only ASCII folds.
      {"\xc0", "\xe0", false, false},
  };
  for (const CaseFoldCase& c : cases) {
    SCOPED_TRACE("\"" + c.a + "\" and \"" + c.b + "\"");
    EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.same);
    EXPECT_EQ(SameIgnoringCase(c.b, c.a), c.same);
    EXPECT_EQ(StartsIgnoringCase(c.a, c.b), c.starts);
  }
}

}  // namespace
