#include <iconv.h>

#include <cerrno>

#include "shell/cp1251.h"

namespace {

// One pass of iconv. With a replacement, what cannot be converted is replaced and the pass goes
// on (from UTF-8 the character is skipped whole, continuation bytes included); without one, the
// first such character ends it with false.
bool Convert(std::string_view input, const char* to, const char* from, bool utf8Input,
             const char* replacement, std::string& output) {
  output.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  output.reserve(input.size() * 2);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char buffer[1024];
  bool whole = true;
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    output.append(buffer, static_cast<size_t>(out - buffer));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      // EILSEQ: a character without a match; EINVAL: the input ends inside a character.
      if (replacement == nullptr) {
        whole = false;
        break;
      }
      output.append(replacement);
      if (errno == EINVAL) break;
      do {
        ++in;
        --inLeft;
      } while (utf8Input && inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
  }
  iconv_close(cd);
  if (!whole) output.clear();
  return whole;
}

std::string Replacing(std::string_view input, const char* to, const char* from, bool utf8Input,
                      const char* replacement) {
  std::string output;
  Convert(input, to, from, utf8Input, replacement, output);
  return output;
}

}  // namespace

std::string Cp1251(std::string_view utf8) { return Replacing(utf8, "CP1251", "UTF-8", true, "?"); }

std::string Utf8FromCp1251(std::string_view cp1251) {
  return Replacing(cp1251, "UTF-8", "CP1251", false, "\xEF\xBF\xBD");
}

SystemString SystemStringFromCp1251(std::string_view cp1251) { return Utf8FromCp1251(cp1251); }

bool Cp1251FromSystemString(const SystemString& text, std::string& cp1251) {
  return Convert(text, "CP1251", "UTF-8", true, nullptr, cp1251);
}

std::vector<SystemString> CommandArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<SystemString>(argv + 1, argv + argc) : std::vector<SystemString>();
}
