// ResolveStreamUrl over any playlist: never a crash, and its result is empty, or "http" and the
// rest of the first line that holds "File", cut before any "~" and holding no line end, of the
// playlist as far as it arrived.
#include <cstdint>
#include <string>

#include "directory/playlist_resolver.h"
#include "directory/socket_layer.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/line_rules.h"
#include "fuzz/scratch_directory.h"
#include "fuzz/served_bytes.h"

namespace {

constexpr std::string_view Head = "HTTP/1.1 200 OK\r\nContent-Type: audio/x-scpls\r\n\r\n";

// What the first "File" line gives, by the resolver's rule; empty without such a line.
std::string FirstFileLineUrl(std::string_view playlist) {
  for (const std::string& line : LinesByTheRules(playlist)) {
    if (line.find("File") == std::string::npos) continue;
    size_t http = line.find("http");
    size_t tilde = line.find('~');
    if (http == std::string::npos || (tilde != std::string::npos && tilde < http + 4)) return "http";
    return line.substr(http, tilde == std::string::npos ? std::string::npos : tilde - http);
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartSocketLayer();
  EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  ServedBytes served = TakeServedBytes(input, Head);
  loopback::ScriptedServer server(served.script, FuzzServerOptions());
  Require(server.Listening(), "a loopback server can listen");
  std::string url = ResolveStreamUrl(server.Url("/listen.pls"));
  server.Finish();
  // The head gives no length, so the playlist is read to silence and may end at any pause.
  bool fromOne = false;
  for (std::string_view playlist : BodiesAsFarAsPieces(served, Head.size())) {
    fromOne = fromOne || url == FirstFileLineUrl(playlist);
  }
  Require(fromOne, "the stream URL is the first File line's, from its first http");
  return 0;
}
