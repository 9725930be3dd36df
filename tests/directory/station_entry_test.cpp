// The rules of one genre page line: which lines are station entries, and the title and link
// each entry gives.
#include "directory/station_entry.h"

#include <gtest/gtest.h>

#include "shell/cp1251.h"

namespace {

// For a line that is no entry, title and link are expected to be empty, even where the line holds
// both attributes.
struct LineCase {
  const char* name;
  std::string line;
  bool isEntry;
  std::string title;
  std::string link;
};

// The rows treat this text as one exact piece: half of it, two blanks in it or other letter case
// make the line no entry. Where it stands doesn't matter, and it needs no tag or class attribute
// around it.
const std::string Marker = "playbutton clickabletitle";

// Title and link are looked for over the whole line, independently of the marker and of each
// other, so attributes before the marker count and a missing one leaves the other intact. Each
// value runs from the first title=" or href=" to the next double quote. That is why
// data-title="Data" wins over the later title="Real", and why title="Open without a closing quote
// gives an empty title while the link is still "l".
TEST(StationEntry, LineCases) {
  // Values come back as raw bytes: &amp; is not decoded, and Cyrillic stays in Windows-1251. Two
  // entries on one line give a single result, "A" with "a"; the second pair is ignored.
  const LineCase cases[] = {
      {"the directory's own form",
       "<a class=\"playbutton clickabletitle\" name=\"One\" href=\"http://a/1.pls\" title=\"One FM\">One</a>", true,
       "One FM", "http://a/1.pls"},
      {"the entry marker at the line's start", Marker + " title=\"T\" href=\"L\"", true, "T", "L"},
      {"the entry marker at the line's end", "title=\"T\" href=\"L\" " + Marker, true, "T", "L"},
      {"the entry marker is the whole line", Marker, true, "", ""},
      {"title and link before the entry marker", "<a title=\"Early\" href=\"http://a/e.pls\" class=\"" + Marker + "\">",
       true, "Early", "http://a/e.pls"},
      {"two entries on a line give the first title and the first link",
       "<a class=\"" + Marker + "\" title=\"A\" href=\"a\"><a class=\"" + Marker + "\" title=\"B\" href=\"b\">", true,
       "A", "a"},
      {"capital letters are no entry", "<a class=\"Playbutton Clickabletitle\" title=\"X\" href=\"y\">", false, "", ""},
      {"the marker in capitals is no entry", "<a class=\"PLAYBUTTON CLICKABLETITLE\" title=\"X\" href=\"y\">", false,
       "", ""},
      {"two blanks in the marker are no entry", "<a class=\"playbutton  clickabletitle\" title=\"X\" href=\"y\">",
       false, "", ""},
      {"half the marker is no entry", "<a class=\"playbutton\" title=\"X\" href=\"y\">", false, "", ""},
      {"an empty line", "", false, "", ""},
      {"no title", "<a class=\"" + Marker + "\" href=\"http://a/n.pls\">x</a>", true, "", "http://a/n.pls"},
      {"no link", "<a class=\"" + Marker + "\" title=\"No Link\">x</a>", true, "No Link", ""},
      {"an empty title and an empty link", "<a class=\"" + Marker + "\" title=\"\" href=\"\">", true, "", ""},
      {"a title without its closing quote is empty", "<a class=\"" + Marker + "\" href=\"l\" title=\"Open", true, "",
       "l"},
      {"a marker without its quote does not count", "<a class=\"" + Marker + "\" title=T href=L>", true, "", ""},
      {"the title marker inside another name counts where it first stands",
       "<a data-title=\"Data\" class=\"" + Marker + "\" title=\"Real\" href=\"l\">", true, "Data", "l"},
      {"the link ends at the next quote, whatever stands between",
       "<a class=\"" + Marker + "\" href=\"http://a/p.pls?x='1' y=2\" title=\"t\">", true, "t",
       "http://a/p.pls?x='1' y=2"},
      {"character references are kept",
       "<a class=\"" + Marker + "\" title=\"Rock &amp; Roll &#39;n&#39;\" href=\"http://a/p.pls?id=1&amp;x=2\">",
       true, "Rock &amp; Roll &#39;n&#39;", "http://a/p.pls?id=1&amp;x=2"},
      {"title bytes as they stand", "<a class=\"" + Marker + "\" title=\"" + Cp1251("Радио Ёлка") + "\" href=\"r\">",
       true, Cp1251("Радио Ёлка"), "r"},
  };
  // The checks are EXPECTs with the row's name attached, so one failing row neither stops the
  // others nor stays anonymous.
  for (const LineCase& c : cases) {
    StationEntry entry = StationEntryOfLine(c.line);
    EXPECT_EQ(entry.isEntry, c.isEntry) << c.name;
    EXPECT_EQ(entry.title, c.title) << c.name;
    EXPECT_EQ(entry.link, c.link) << c.name;
  }
}

}  // namespace
