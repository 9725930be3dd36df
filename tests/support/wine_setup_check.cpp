// wine_setup_check CODE_PAGE DPI: whether programs in this Wine prefix get the ANSI code page and
// the display DPI that the test setup asked for, and an interface font that draws the program's
// letters. Wine takes the first two silently from elsewhere (a locale that is not generated gives
// 1252, a registry value it does not read gives 96), and a suite run in the wrong setup would
// pass without proving anything; the font it picks from the machine's, and one without Latin or
// Cyrillic letters draws every row as boxes. Exit status 0 when all hold, 1 when not, 2 on wrong
// arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The face that draws the default GUI font, which the program's widgets use, or "" when it lacks
// a glyph for one of the Latin letters or of the Cyrillic ones of Windows-1251.
std::string FaceWithEveryLetter() {
  std::wstring letters;
  for (wchar_t c = L'A'; c <= L'Z'; ++c) letters += c;
  for (wchar_t c = L'a'; c <= L'z'; ++c) letters += c;
  for (wchar_t c = 0x0410; c <= 0x044F; ++c) letters += c;  // А to я
  letters += L"\u0401\u0451";                                 // Ё ё
  HDC screen = GetDC(nullptr);
  HGDIOBJ before = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(screen, LF_FACESIZE, face);
  std::vector<WORD> glyphs(letters.size());
  DWORD mapped = GetGlyphIndicesW(screen, letters.c_str(), static_cast<int>(letters.size()), glyphs.data(),
                                  GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(screen, before);
  ReleaseDC(nullptr, screen);
  char name[4 * LF_FACESIZE] = {};
  WideCharToMultiByte(CP_UTF8, 0, face, -1, name, sizeof name, nullptr, nullptr);
  if (mapped == GDI_ERROR) {
    std::fprintf(stderr, "wine_setup_check: the glyphs of the interface font %s cannot be read\n", name);
    return "";
  }
  for (size_t i = 0; i < letters.size(); ++i) {
    if (glyphs[i] == 0xFFFF) {
      std::fprintf(stderr, "wine_setup_check: the interface font %s has no glyph for U+%04X\n", name,
                   static_cast<unsigned>(letters[i]));
      return "";
    }
  }
  return name;
}

}  // namespace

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
  const std::string face = FaceWithEveryLetter();
  std::printf("ANSI code page %u, display %u DPI (system %u DPI), interface font %s\n", code_page,
              device_dpi, system_dpi, face.c_str());
  bool right = !face.empty();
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
