// efirator-download URL PATH: one download as the player makes it, for looking at a server by
// hand. Prints "true" or "false" and exits with 0 or 1 accordingly; 2 for a wrong call. The URL
// is sent as the Windows-1251 bytes of its characters; PATH is the file's name as given.
#include <cstdio>
#include <string>

#include "app/url_argument.h"
#include "directory/download.h"
#include "directory/socket_layer.h"
#include "shell/file_port.h"

int main(int argc, char** argv) {
  std::vector<SystemString> arguments = CommandArguments(argc, argv);
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: efirator-download URL PATH\n");
    return 2;
  }
  std::string url;
  if (!UrlFromArgument("efirator-download", arguments[0], url)) return 2;
  RemoveScratchFileOnEnd();
  StartSocketLayer();
  bool stored = DownloadToSystemFile(url, arguments[1]);
  EndSocketLayer();
  std::puts(stored ? "true" : "false");
  return stored ? 0 : 1;
}
