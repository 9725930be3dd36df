#pragma once
// The URL argument of a diagnostic command, as the player sends its URLs: Windows-1251 bytes.
#include <string>

#include "shell/cp1251.h"

// False, after saying so on stderr under the program's name, when the argument holds a
// character that Windows-1251 has no byte for: nothing is sent in its stead.
bool UrlFromArgument(const char* program, const SystemString& argument, std::string& url);
