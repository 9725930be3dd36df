#pragma once
// Whole files as byte strings, for fixtures and for checking what code under test stored.
#include <optional>
#include <string>
#include <string_view>

// The file's bytes; nothing when it is missing or cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// Creates or overwrites the file with exactly these bytes. False when that failed.
bool WriteFileBytes(const std::string& path, std::string_view bytes);
