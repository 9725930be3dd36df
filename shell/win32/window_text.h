#pragma once
// Texts cross into the system as UTF-16 for its "W" calls, converted from their Windows-1251
// bytes by the program's one table of the code page (shell/cp1251.h), whatever the system's own
// code page is. Byte for byte: a prefix of n bytes is n units, and every byte has a character of
// its own, so what the system shows of a text is exactly its bytes.
#include <cstddef>
#include <string>
#include <string_view>

#include "shell/window_layout.h"

// As many of the text's first bytes as fit into capacity units with the terminator, then the
// terminator; nothing for a capacity of 0.
void CopyWideText(std::string_view text, wchar_t* out, size_t capacity);

// The text's first ShownTextLimit bytes at most, as UTF-16.
std::wstring ShownText(std::string_view text);
