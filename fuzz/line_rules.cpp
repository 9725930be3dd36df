/*
 * Splits the bytes in one pass, storing each line at its end byte or at the input's last byte.
 */
#include "fuzz/line_rules.h"

std::vector<std::string> LinesByTheRules(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char byte = bytes[i];
    if (byte != '\n' && byte != '\0' && byte != '\r') {
      line.push_back(byte);
      if (i + 1 == bytes.size()) lines.push_back(line);
      continue;
    }
    // Without this skip, "a\r\nb" would give an empty line between a and b.
    if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  return lines;
}
