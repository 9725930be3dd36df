#include "audio/sound/url_limits.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Port digits looked at: beyond them a number only saturates, as it does for FFmpeg.
constexpr size_t PortDigitsLooked = 32;

// The port as FFmpeg prints it back: the number that atoi reads, or the scheme's own where none
// or a negative one is written.
std::string PortText(std::string_view written, bool given, bool https) {
  std::string digits(written.substr(0, PortDigitsLooked));
  int number = given ? static_cast<int>(std::strtol(digits.c_str(), nullptr, 10)) : -1;
  if (number < 0) return https ? "443" : "80";
  return std::to_string(number);
}

}  // namespace

std::string WhyFfmpegWouldCut(std::string_view url) {
  bool https = url.substr(0, 6) == "https:";
  if (!https && url.substr(0, 5) != "http:") return {};
  // As av_url_split takes it apart: up to two slashes after the scheme, then the authority up
  // to the first of "/?#", then the path.
  std::string_view rest = url.substr(url.find(':') + 1);
  for (int slash = 0; slash < 2 && !rest.empty() && rest.front() == '/'; ++slash) rest.remove_prefix(1);
  size_t pathStart = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, pathStart);
  std::string_view path = rest.substr(pathStart);
  if (std::min(path.find('#'), path.size()) > FfmpegPathMost) {
    return "URL path and query longer than " + std::to_string(FfmpegPathMost) + " bytes, which FFmpeg cuts";
  }
  size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    if (at > FfmpegUserInfoMost) {
      return "URL user name and password longer than " + std::to_string(FfmpegUserInfoMost) +
             " bytes, which FFmpeg cuts";
    }
    authority.remove_prefix(at + 1);
  }
  // The host ends at a colon before the port; an IPv6 address is written back in its brackets.
  size_t close = authority.find(']');
  bool bracketed = !authority.empty() && authority.front() == '[' && close != std::string_view::npos;
  size_t hostLength = bracketed ? close + 1 : std::min(authority.find(':'), authority.size());
  bool portGiven = hostLength < authority.size() && authority[hostLength] == ':';
  std::string port = PortText(portGiven ? authority.substr(hostLength + 1) : std::string_view(), portGiven, https);
  constexpr size_t AroundHost = std::string_view("tcp://:").size();
  size_t most = https ? FfmpegTlsLowerUrlMost : FfmpegLowerUrlMost;
  if (AroundHost + hostLength + port.size() > most) {
    return "URL host longer than the " + std::to_string(most - AroundHost - port.size()) +
           " bytes FFmpeg keeps with this port";
  }
  return {};
}
