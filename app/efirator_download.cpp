// efirator-download URL PATH: one download as the player makes it, for looking at a server by
// hand. Prints "true" or "false" and exits with 0 or 1 accordingly.
#include <cstdio>

#include "directory/download.h"
#include "shell/cp1251.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: efirator-download URL PATH\n");
    return 2;
  }
  // The program names files in Windows-1251; the command line is UTF-8.
  bool stored = DownloadToFile(argv[1], Cp1251(argv[2]));
  std::puts(stored ? "true" : "false");
  return stored ? 0 : 1;
}
