#pragma once
// The line rules of the text file reader, written out plainly as the harnesses' yardstick:
// LF and NUL end a line; CR ends it too and takes an LF right behind it along; a last line
// without an end counts, an end at the very end starts no further line.
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> LinesByTheRules(std::string_view bytes);
