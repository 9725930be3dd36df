#include "shell/cp1251.h"

#include <iconv.h>

#include <cerrno>

namespace {

// One pass of iconv that replaces what it cannot convert and never stops early.
// utf8Input: an unconvertible character is skipped whole, continuation bytes included.
std::string Convert(std::string_view input, const char* to, const char* from, bool utf8Input,
                    std::string_view replacement) {
  std::string output;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return output;
  output.reserve(input.size() * 2);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    output.append(buffer, static_cast<size_t>(out - buffer));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // EILSEQ: skip the character and go on; EINVAL: the input ends inside a character.
      output.append(replacement);
      if (errno == EINVAL) break;
      do {
        ++in;
        --inLeft;
      } while (utf8Input && inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
  }
  iconv_close(cd);
  return output;
}

}  // namespace

std::string Cp1251(std::string_view utf8) { return Convert(utf8, "CP1251", "UTF-8", true, "?"); }

std::string Utf8FromCp1251(std::string_view cp1251) { return Convert(cp1251, "UTF-8", "CP1251", false, "\xEF\xBF\xBD"); }

std::string Cp1251FromArgument(std::string_view argument) { return Cp1251(argument); }
