#pragma once
// ASCII digits and letters inside texts that may hold any other bytes or wide characters: the
// numbers of protocol lines, playlists and file names, and names whose letters may come in
// either case. Fed by servers and by the file system, so nothing is asserted: a number too large
// for 64 bits saturates, and a text without digits reads as none. A base is 2 to 36. No state;
// any thread.
#include <cstddef>
#include <cstdint>
#include <string_view>

// The value of c as a digit of base (2 to 36; the letters past 9 in either case), -1 when c is
// no such digit.
int AsciiDigit(char c, int base);

// value with digit appended in base, or UINT64_MAX when that does not fit; a saturated value
// stays saturated, so a number can be read one character at a time as it arrives.
uint64_t AppendDigit(uint64_t value, int digit, int base);

struct AsciiNumber {
  uint64_t value = 0;  // UINT64_MAX when the digits say more
  size_t digits = 0;   // characters the number takes; 0 when text does not begin with a digit
};

// The number in base at the very start of text, up to the first character that is no digit of
// base. Nothing is skipped before it; a sign is no digit.
AsciiNumber LeadingNumber(std::string_view text, int base);
AsciiNumber LeadingNumber(std::wstring_view text, int base);

// a and b alike but for the case of ASCII letters; every other byte compared exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// text begins with prefix, the case of ASCII letters aside.
bool StartsIgnoringCase(std::string_view text, std::string_view prefix);
