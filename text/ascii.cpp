/*
 * Numbers are read by passing each character through DigitOf and folding it in with AppendDigit,
 * while the comparisons rest on LowerCase; no locale is consulted, so bytes above ASCII stay as
 * they are.
 */
#include "text/ascii.h"

namespace {

// Wide characters too: a file name on Windows is UTF-16, whose ASCII units are ASCII's codes.
template <typename Char>
int DigitOf(Char c, int base) {
  int digit = -1;
  if (c >= '0' && c <= '9') digit = static_cast<int>(c - '0');
  else if (c >= 'a' && c <= 'z') digit = static_cast<int>(c - 'a') + 10;
  else if (c >= 'A' && c <= 'Z') digit = static_cast<int>(c - 'A') + 10;
  // A non-digit keeps its -1 here; 'a' in base 10 becomes 10 and is refused.
  return digit < base ? digit : -1;
}

template <typename Char>
AsciiNumber LeadingDigits(std::basic_string_view<Char> text, int base) {
  AsciiNumber number;
  while (number.digits < text.size()) {
    int digit = DigitOf(text[number.digits], base);
    if (digit < 0) break;
    // The loop goes on after saturation, so digits still covers the whole run.
    number.value = AppendDigit(number.value, digit, base);
    ++number.digits;
  }
  return number;
}

char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int AsciiDigit(char c, int base) { return DigitOf(c, base); }

uint64_t AppendDigit(uint64_t value, int digit, int base) {
  auto wide = static_cast<uint64_t>(base);
  auto added = static_cast<uint64_t>(digit);
  // Dividing keeps the test itself from overflowing: for 1844674407370955161 in base 10, digit 6
  // lowers the limit to 1844674407370955160 and saturates, while digit 4 fits.
  return value > (UINT64_MAX - added) / wide ? UINT64_MAX : value * wide + added;
}

AsciiNumber LeadingNumber(std::string_view text, int base) { return LeadingDigits(text, base); }
AsciiNumber LeadingNumber(std::wstring_view text, int base) { return LeadingDigits(text, base); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerCase(a[i]) != LowerCase(b[i])) return false;
  }
  return true;
}

bool StartsIgnoringCase(std::string_view text, std::string_view prefix) {
  // An empty prefix matches any text.
  return text.size() >= prefix.size() && SameIgnoringCase(text.substr(0, prefix.size()), prefix);
}
