/*
 * Builds scratch names and takes them apart again. The parser works on a copy of the name, cutting
 * each recognised piece off its front, so the order of the steps is the name's format and must
 * change together with ScratchName.
 */
#include "shell/scratch_name.h"

#include <string>

#include "text/ascii.h"

namespace {

constexpr char Ending[] = ".part";

SystemString Ascii(const std::string& text) { return SystemString(text.begin(), text.end()); }

// A decimal number at the start of text, as std::to_string writes it, no larger than most.
// What is left of text follows it.
std::optional<uint64_t> TakeNumber(SystemString& text, uint64_t most) {
  AsciiNumber number = LeadingNumber(text, 10);
  // A lone 0 passes, as the first attempt may be 0, but 07 does not.
  if (number.digits == 0 || number.value > most || (number.digits > 1 && text[0] == '0')) return std::nullopt;
  text.erase(0, number.digits);
  return number.value;
}

bool TakeText(SystemString& text, const SystemString& expected) {
  if (text.compare(0, expected.size(), expected) != 0) return false;
  text.erase(0, expected.size());
  return true;
}

}  // namespace

SystemString ScratchName(const SystemString& path, uint32_t processId, int attempt) {
  return path + Ascii("." + std::to_string(processId) + "-" + std::to_string(attempt) + Ending);
}

std::optional<uint32_t> ScratchNameOwner(const SystemString& fileName, const SystemString& name) {
  SystemString rest = name;
  if (fileName.empty() || !TakeText(rest, fileName) || !TakeText(rest, Ascii("."))) return std::nullopt;
  std::optional<uint64_t> processId = TakeNumber(rest, UINT32_MAX);
  if (!processId || *processId == 0 || !TakeText(rest, Ascii("-"))) return std::nullopt;
  // For a.mp3, the name a.mp3.41-7.part gives 41, while a.mp3.41-100.part and a.mp3.41-7.partx
  // give nothing.
  if (!TakeNumber(rest, ScratchNameTries - 1) || rest != Ascii(Ending)) return std::nullopt;
  return static_cast<uint32_t>(*processId);
}
