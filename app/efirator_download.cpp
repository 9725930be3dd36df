// efirator-download URL PATH: one download as the player makes it, for looking at a server by
// hand. Prints "true" or "false" and exits with 0 or 1 accordingly.
#include <cstdio>

#include "directory/download.h"
#include "directory/socket_layer.h"
#include "shell/cp1251.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: efirator-download URL PATH\n");
    return 2;
  }
  StartSocketLayer();
  bool stored = DownloadToFile(argv[1], Cp1251FromArgument(argv[2]));
  EndSocketLayer();
  std::puts(stored ? "true" : "false");
  return stored ? 0 : 1;
}
