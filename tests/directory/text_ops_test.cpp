/*
 * Checks the string helpers that cut, find and clip text, with a table of rows for each test.
 * Positions count from 1 and 0 means not found, and counts or positions out of range are clamped
 * instead of failing. Each loop sets a trace with the row's inputs, so a failure names its row and
 * the remaining rows still run.
 */
#include "directory/text_ops.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "shell/cp1251.h"

namespace {

// One row serves both extractors, so that the inputs on which they differ stand side by side.
struct ExtractCase {
  std::string text;
  std::string startMarker;
  std::string endMarker;
  std::string between;  // ExtractBetween
  std::string span;     // ExtractSpan
};

// ExtractBetween takes the first end marker behind the start marker; ExtractSpan takes the first
// end marker of the whole text and gives nothing when that one doesn't lie behind the start
// marker. In "x}y{z}" the first "}" is at 2 and "{" at 4, so the results are "z" and "". An end
// marker that is part of the start marker, such as the quote in title=", therefore leaves the span
// empty. A missing or empty marker gives the empty text from both.
TEST(TextOps, ExtractorsCutBetweenMarkers) {
  const std::vector<ExtractCase> cases = {
      {"ab{cd}ef{gh}", "{", "}", "cd", "cd"},
      {"x}y{z}", "{", "}", "z", ""},
      {"id=7;name=Jo;", "name=", ";", "Jo", ""},
      {"{a{b{", "{", "{", "a", ""},
      {"a{ b }c", "{", "}", " b ", " b "},
      {"{{x}}", "{{", "}}", "x", "x"},
      {"{}x}", "{", "}", "", ""},
      {"ab{cd", "{", "}", "", ""},
      {"ab{", "{", "}", "", ""},
      {"abc", "{", "}", "", ""},
      {"Name=Jo;", "name=", ";", "", ""},
      {"x{y", "x{", "{y", "", ""},
      {"ab{cd}", "", "}", "", ""},
      {"ab{cd}", "{", "", "", ""},
      {"", "{", "}", "", ""},
      // only the first of several pairs
      {"<b>1</b><b>2</b>", "<b>", "</b>", "1", "1"},
      // an end marker only before the start marker
      {"}ab{cd", "{", "}", "", ""},
      // equal markers: the span always ends where it begins
      {"a|b|c", "|", "|", "b", ""},
      // an overlapping candidate for the start marker
      {"aaab:v;", "aab", ";", ":v", ":v"},
      // blanks, tabs and other bytes stay as they are
      {"k=\t a b \t;", "k=", ";", "\t a b \t", "\t a b \t"},
      {"<a href=\"/pls?id=1&amp;t=.pls\" title=\"Jazz FM\">", "href=\"", "\"",
       "/pls?id=1&amp;t=.pls", ""},
      {"<a href=\"/pls?id=1\" title=\"Jazz FM\">", "title=\"", "\"", "Jazz FM", ""},
      {Cp1251("title=\"Радио Эфир\">"), "title=\"", "\"", Cp1251("Радио Эфир"), ""},
      {"File1=http://s.example:8000/live~", "http", "~", "://s.example:8000/live",
       "://s.example:8000/live"},
  };
  for (const ExtractCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\", markers \"" + c.startMarker + "\" and \"" + c.endMarker +
                 "\"");
    EXPECT_EQ(ExtractBetween(c.text, c.startMarker, c.endMarker), c.between);
    EXPECT_EQ(ExtractSpan(c.text, c.startMarker, c.endMarker), c.span);
  }
}

struct FindCase {
  std::string text;
  std::string marker;
  int fromPos;
  int position;
};

// A start below 1 counts as 1, and an empty marker is never found, unlike with std::string::find.
// INT_MIN and INT_MAX are there because arithmetic on the start position could overflow. The
// Cyrillic row expects 6 since Windows-1251 has one byte per letter: four letters and a blank come
// before the match.
TEST(TextOps, FindTextGivesOneBasedPositions) {
  const std::vector<FindCase> cases = {
      {"", "a", 1, 0},
      {"abc", "", 1, 0},
      {"abc", "", -5, 0},
      {"", "", 0, 0},
      {"abcabc", "abc", 1, 1},
      {"abcabc", "abc", 0, 1},
      {"abcabc", "abc", -3, 1},
      {"abcabc", "abc", INT_MIN, 1},
      {"abcabc", "abc", 2, 4},
      {"abcabc", "c", 6, 6},  // fromPos at the length tries the last position only
      {"abcabc", "bc", 6, 0},
      {"abcabc", "c", 7, 0},  // beyond the length
      {"abc", "a", INT_MAX, 0},
      {"abc", "bc", 1, 2},    // ending exactly at the end
      {"abc", "abcd", 1, 0},  // longer than the text
      {"abcd", "cde", 3, 0},  // longer than the rest from fromPos
      {"aab", "ab", 1, 2},    // overlapping candidates
      {"aaaab", "aaab", 1, 2},
      {"file FILE", "File", 1, 0},  // case-sensitive
      {"file File", "File", 1, 6},
      {Cp1251("Файл файл"), Cp1251("файл"), 1, 6},
      {"a b", " ", 1, 2},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE("\"" + c.marker + "\" in \"" + c.text + "\" from " + std::to_string(c.fromPos));
    EXPECT_EQ(FindText(c.text, c.marker, c.fromPos), c.position);
  }
}

struct EndsCase {
  std::string text;
  int n;
  std::string left;
  std::string right;
};

// A count of zero or less gives the empty text and one beyond the length gives the whole text, so
// 9 on "abcde" returns all five characters from either side.
TEST(TextOps, LeftAndRightPartsClampTheCount) {
  const std::vector<EndsCase> cases = {
      {"abcde", -1, "", ""},
      {"abcde", 0, "", ""},
      {"abcde", INT_MIN, "", ""},
      {"abcde", 2, "ab", "de"},
      {"abcde", 5, "abcde", "abcde"},
      {"abcde", 9, "abcde", "abcde"},
      {"abcde", INT_MAX, "abcde", "abcde"},
      {"", 3, "", ""},
  };
  for (const EndsCase& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\", " + std::to_string(c.n));
    EXPECT_EQ(LeftPart(c.text, c.n), c.left);
    EXPECT_EQ(RightPart(c.text, c.n), c.right);
  }
}

// The rows share one text, so only position, count and result vary.
struct MidCase {
  int fromPos;
  int n;
  std::string part;
};

// A start below 1 moves to 1 without shortening the count: from -7 with 2 gives "ab", not "". From
// 4 with 10 stops at the end with "de", and from 6, just past the end, gives nothing. The row with
// INT_MAX twice would overflow if position and count were simply added.
TEST(TextOps, MidPartClampsPositionAndCount) {
  const std::string text = "abcde";
  const std::vector<MidCase> cases = {
      {2, 2, "bc"},      {0, 2, "ab"}, {-7, 2, "ab"}, {4, 10, "de"},          {5, 1, "e"},
      {6, 1, ""},        {2, -1, ""},  {2, 0, ""},    {INT_MAX, INT_MAX, ""}, {1, INT_MAX, "abcde"},
      {INT_MIN, 1, "a"},
  };
  for (const MidCase& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.fromPos) + ", " + std::to_string(c.n));
    EXPECT_EQ(MidPart(text, c.fromPos, c.n), c.part);
  }
}

}  // namespace
