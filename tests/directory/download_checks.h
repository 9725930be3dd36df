#pragma once
// Shared by the download tests: the page an earlier download left, which every failed download
// must leave exactly as it was, and URLs that name the port of a loopback server.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view EarlierPage =
    "<html>the page an earlier download stored, longer than most bodies in these tests</html>\n";

// pattern with every "{port}" replaced by port.
inline std::string WithPort(std::string pattern, uint16_t port) {
  const std::string_view placeholder = "{port}";
  for (size_t at = pattern.find(placeholder); at != std::string::npos;
       at = pattern.find(placeholder, at)) {
    pattern.replace(at, placeholder.size(), std::to_string(port));
  }
  return pattern;
}

// Bytes that stand for a body: every byte value, CR and LF among them, in an order of their own.
inline std::string BodyBytes(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 23);
  }
  return bytes;
}

// Compares a stored file with the bytes expected, reporting sizes and the first difference
// instead of printing both in full.
inline ::testing::AssertionResult HoldsBytes(const std::optional<std::string>& file,
                                             const std::string& expected) {
  if (!file) return ::testing::AssertionFailure() << "the file is missing";
  if (*file == expected) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < file->size() && at < expected.size() && (*file)[at] == expected[at]) ++at;
  return ::testing::AssertionFailure()
         << "the file holds " << file->size() << " bytes, " << expected.size()
         << " expected; they differ from byte " << at << " on";
}
