// wine_setup_check CODE_PAGE DPI: whether programs in this Wine prefix get the ANSI code page and
// the display DPI that the test setup asked for. Wine takes both silently from elsewhere (a locale
// that is not generated gives 1252, a registry value it does not read gives 96), and a suite run
// in the wrong setup would pass without proving anything. Exit status 0 when both hold, 1 when
// not, 2 on wrong arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wine_setup_check CODE_PAGE DPI\n");
    return 2;
  }
  const unsigned wanted_code_page = std::strtoul(argv[1], nullptr, 10);
  const unsigned wanted_dpi = std::strtoul(argv[2], nullptr, 10);
  // A program that is not aware of the scale sees 96 on Windows whatever the display has.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  HDC screen = GetDC(nullptr);
  const unsigned device_dpi = static_cast<unsigned>(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  const unsigned system_dpi = GetDpiForSystem();
  const unsigned code_page = GetACP();
  std::printf("ANSI code page %u, display %u DPI (system %u DPI)\n", code_page, device_dpi, system_dpi);
  bool right = true;
  if (code_page != wanted_code_page) {
    std::fprintf(stderr, "wine_setup_check: the ANSI code page is %u, expected %u\n", code_page,
                 wanted_code_page);
    right = false;
  }
  if (device_dpi != wanted_dpi || system_dpi != wanted_dpi) {
    std::fprintf(stderr, "wine_setup_check: the display has %u DPI (system %u), expected %u\n",
                 device_dpi, system_dpi, wanted_dpi);
    right = false;
  }
  return right ? 0 : 1;
}
