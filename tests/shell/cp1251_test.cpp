/*
 * Checks the conversion between UTF-8 and Windows-1251 in both directions against bytes written as
 * escapes, then what stands in for input that has no counterpart.
 */
#include "shell/cp1251.h"

#include <gtest/gtest.h>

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
  // Byte 0x98 is unassigned in Windows-1251, so it becomes U+FFFD, three bytes in UTF-8.
  EXPECT_EQ(Utf8FromCp1251("a\x98z"), "a\xEF\xBF\xBDz");
}

}  // namespace
