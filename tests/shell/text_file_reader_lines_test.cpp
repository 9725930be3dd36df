// What ReadLine makes of a file's bytes: the same table on every platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/text_file_reader.h"
#include "tests/shell/text_file_lines.h"
#include "tests/support/file_bytes.h"
#include "tests/support/working_directory.h"

namespace {

// The content is a std::string so that a case can hold a NUL byte.
struct Case {
  const char* name;
  std::string content;
  Lines lines;
};

TEST(ReadLine, SplitsLinesAtEveryTerminator) {
  TemporaryWorkingDirectory directory;
  ASSERT_TRUE(directory.Ready()) << directory.Error();
  const std::string longLine(5000, 'x');
  // Built by length, since a literal such as "x\0y" would be cut at its NUL on becoming a
  // std::string.
  const std::string nul(1, '\0');
  // A terminator closes a line and opens none after it, so "x\r\n" gives one line and "x\r\n\r\n"
  // gives "x" and "". CR LF counts once, paired from the left: "x\r\r\ny" is a CR, then a CR LF,
  // hence one empty line between. With 4095 letters the CR is byte 4096 and its LF byte 4097.
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"no terminator", "x", {"x"}},
      {"crlf at end", "x\r\n", {"x"}},
      {"lf", "x\ny", {"x", "y"}},
      {"cr", "x\ry", {"x", "y"}},
      {"two crlf", "x\r\n\r\ny", {"x", "", "y"}},
      {"lf cr is two ends", "x\n\ry", {"x", "", "y"}},
      {"cr crlf", "x\r\r\ny", {"x", "", "y"}},
      {"lf crlf", "x\n\r\ny", {"x", "", "y"}},
      {"only crlf", "\r\n", {""}},
      {"cr as last byte", "x\r", {"x"}},
      {"nul ends a line", "x" + nul + "y", {"x", "y"}},
      {"two crlf at end", "x\r\n\r\n", {"x", ""}},
      {"mixed ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"blanks kept", "  Jazz \t\n", {"  Jazz \t"}},
      {"utf-8 byte-order mark kept", "\xEF\xBB\xBFRock\n", {"\xEF\xBB\xBFRock"}},
      {"line longer than a block", longLine + "\r\nnext", {longLine, "next"}},
      {"crlf split across blocks", std::string(4095, 'a') + "\r\nb", {std::string(4095, 'a'), "b"}},
      {"cp1251 bytes", "\xD0\xEE\xEA\x98\n", {"\xD0\xEE\xEA\x98"}},
  };
  for (const Case& c : cases) {
    // Every case rewrites the same file, so a failed write has to stop the test.
    ASSERT_TRUE(WriteFileBytes("f.txt", c.content)) << c.name;
    EXPECT_EQ(ReadAllLines("f.txt"), c.lines) << c.name;
  }
}

TEST(ReadLine, AtTheEndGivesTheEmptyText) {
  TemporaryWorkingDirectory directory;
  ASSERT_TRUE(directory.Ready()) << directory.Error();
  ASSERT_TRUE(WriteFileBytes("f.txt", "x"));
  TextFileReader reader;
  ASSERT_TRUE(OpenTextFile(reader, "f.txt"));
  EXPECT_EQ(ReadLine(reader), "x");
  EXPECT_TRUE(AtEndOfFile(reader));
  // Past the end the result looks like a blank line; only AtEndOfFile tells the two apart.
  EXPECT_EQ(ReadLine(reader), "");
  CloseTextFile(reader);
}

}  // namespace
