/*
 * Cuts a URL into host, port and path, then builds the GET request from them. From
 * "u:p@host:8000/a?b" behind the scheme come host "host", port 8000 and path "a?b"; the slash is
 * dropped in the split and BuildRequest puts it back.
 */
#include "directory/http_url.h"

#include "text/ascii.h"

namespace {

// A decimal port; an empty one means 80. Anything else than digits up to 65535 is no port.
bool ParsePort(std::string_view text, uint16_t& port) {
  if (text.empty()) return true;
  AsciiNumber number = LeadingNumber(text, 10);
  // The digits must cover the whole text, so "80a" fails, and so does 65536.
  if (number.digits != text.size() || number.value > UINT16_MAX) return false;
  port = static_cast<uint16_t>(number.value);
  return true;
}

}  // namespace

bool SplitUrl(std::string_view url, UrlParts& parts) {
  size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return false;
  std::string_view rest = url.substr(schemeEnd + 3);
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (slash != std::string_view::npos) parts.path = rest.substr(slash + 1);
  // Removed before the search for a colon, or the one in "u:p@" would be taken for the port's.
  size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);  // user information
  size_t colon = authority.find(':');
  parts.host = authority.substr(0, colon);
  if (parts.host.empty()) return false;
  return colon == std::string_view::npos || ParsePort(authority.substr(colon + 1), parts.port);
}

std::string BuildRequest(const UrlParts& parts) {
  std::string request = "GET /" + parts.path + " HTTP/1.1\r\nAccept: */*\r\nHost: " + parts.host;
  if (parts.port != DefaultPort) request += ":" + std::to_string(parts.port);
  request += "\r\nConnection: close\r\n\r\n";
  return request;
}
