#pragma once
// A URL taken apart for the download, and the request it sends.
#include <cstdint>
#include <string>
#include <string_view>

#include "directory/http_limits.h"

struct UrlParts {
  std::string host;  // as written in the URL
  uint16_t port = DefaultPort;
  std::string path;  // everything behind the first "/" after the host, query included
};

// After "://": optional user information up to "@" (never sent), the host, ":" and a decimal
// port. False without "://", with an empty host or with a port that is no number up to 65535.
bool SplitUrl(std::string_view url, UrlParts& parts);

// The five request lines, byte for byte.
std::string BuildRequest(const UrlParts& parts);
